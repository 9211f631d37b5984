/*
 * Gives each window test a clean start and a checked end. init() resets the global view flags and
 * installs the hooks before the form is made, so boxes raised during construction are collected
 * too. cleanup() takes the form down first and checks for leftover boxes last, which catches those
 * raised while closing.
 */
#include "WindowTestBase.h"

#include <utility>

#include <QTest>

#include "Application.h"
#include "CatalogueModel.h"
#include "ViewFlags.h"

std::vector<std::string> ListIds(const TForm2& form)
{
    std::vector<std::string> ids;
    for (const CatalogueRow& row : form.ListModel->rows())
        ids.push_back(row.cells[CatalogueRow::Id]);
    return ids;
}

std::unique_ptr<TForm2> WindowTestBase::makeWindow()
{
    return std::make_unique<TForm2>();
}

QStringList WindowTestBase::takeErrorBoxes()
{
    return std::exchange(errorBoxes_, {});
}

void WindowTestBase::init()
{
    StripeSuits = false;
    FarmShown = false;
    SortColumn = 0;
    SortSign = 0;
    errorBoxes_.clear();
    TApplication::SetErrorBox([this](const QString&, const QString& text) { errorBoxes_.push_back(text); });
    opened.clear();
    TForm2::SetLinkOpener([this](QWidget*, const std::string& address) { opened.push_back(address); });

    form = makeWindow();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    windowShown();
}

void WindowTestBase::cleanup()
{
    form.reset();
    windowGone();
    // The hooks capture this, so they are cleared before the test object can go.
    TApplication::SetErrorBox({});
    TForm2::SetLinkOpener({});
    QCOMPARE(takeErrorBoxes(), QStringList{});
}
