#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>

#include "Unit2.h"

// The IDs the window's list holds, in its order.
std::vector<std::string> ListIds(const TForm2& form);

// The start and end every window test shares. Before each test function: the
// view flags as a freshly started program has them, error boxes collected
// instead of shown, addresses for the browser recorded instead of opened, and
// the window made and shown. After it: the window closed, what the test still
// has running ended, the hooks removed, and no error box left over. A test
// that expects boxes takes them.
//
// Qt Test runs the base's init() and cleanup() around every test function of
// a derived class, which declares neither.
class WindowTestBase : public QObject
{
    Q_OBJECT

protected:
    // The window this test starts from; a test may make its own subclass or
    // fill it before it shows.
    virtual std::unique_ptr<TForm2> makeWindow();
    // Runs once the window is shown, as the last step of init().
    virtual void windowShown() {}
    // Runs in cleanup() once the window has gone and before the hooks are
    // removed: servers and workers that outlive the window end here, and a
    // box they bring up is still collected rather than shown.
    virtual void windowGone() {}

    // The boxes shown so far, then none: what a test expected to see.
    QStringList takeErrorBoxes();
    const QStringList& errorBoxes() const { return errorBoxes_; }

    std::unique_ptr<TForm2> form;
    std::vector<std::string> opened; // addresses handed to the link opener

private slots:
    void init();
    void cleanup();

private:
    QStringList errorBoxes_;
};
