// The list's refresh throttle against the view it holds back. Item views lay
// their rows out from a timer of their own, which the throttle lets wait while
// painting is off and which must still run once painting resumes. A Qt that
// schedules the layout otherwise fails here rather than in a slow or an
// unlaid list.

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "ListRefreshThrottle.h"

namespace {

// Counts the view's item layouts.
class LayoutCountingView final : public QTableView
{
public:
    int layouts = 0;

    void doItemsLayout() override
    {
        ++layouts;
        QTableView::doItemsLayout();
    }
};

// Counts the timer events that reach the view while its painting is off.
class HeldTimerCounter final : public QObject
{
public:
    explicit HeldTimerCounter(QWidget& view) : view_(view) { view.installEventFilter(this); }

    int held = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &view_ && event->type() == QEvent::Timer && !view_.updatesEnabled())
            ++held;
        return false;
    }

private:
    QWidget& view_;
};

} // namespace

class ListRefreshThrottleTest : public QObject
{
    Q_OBJECT

private slots:
    void layoutWaitsWhilePaintingIsOffAndRunsAfter()
    {
        QStandardItemModel model(0, 3);
        LayoutCountingView view;
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* throttle = new ListRefreshThrottle(view); // owned by the view
        // Installed after the throttle's filter, so it sees the events that
        // filter holds back.
        HeldTimerCounter counter(view);
        QCoreApplication::processEvents();
        const int before = view.layouts;

        for (int row = 0; row < 20; ++row) {
            throttle->RowAppended();
            QVERIFY(!view.updatesEnabled());
            model.appendRow({new QStandardItem(QString::number(row)), new QStandardItem(QStringLiteral("b")),
                             new QStandardItem(QStringLiteral("c"))});
            QCoreApplication::processEvents();
            if (!view.updatesEnabled())
                QCOMPARE(view.layouts, before);
        }
        while (!view.updatesEnabled()) {
            QCoreApplication::processEvents();
            if (!view.updatesEnabled())
                QCOMPARE(view.layouts, before);
        }
        QVERIFY2(counter.held > 0, "the view scheduled its layout without a timer event of its own");
        QTRY_VERIFY(view.layouts > before);
        QTRY_COMPARE(view.verticalHeader()->count(), 20);
        QVERIFY(view.rowViewportPosition(19) > view.rowViewportPosition(0));
    }
};

QTEST_MAIN(ListRefreshThrottleTest)
#include "ListRefreshThrottleTest.moc"
