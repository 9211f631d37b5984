#pragma once

#include <QElapsedTimer>
#include <QTableView>

class QFontMetrics;

// The catalogue list: a report view, not a table. Its focus is a whole row,
// framed across every column; Up, Down, Home, End and the page keys move that
// row, Shift and Ctrl extend the selection, and Left and Right scroll the list
// sideways. It has no copy command of its own: Ctrl+C and the like do
// nothing. A cell too narrow for its text shows as much of the text's start as
// fits, followed by "...". The double-click is a list event (not an item
// event), raised after the click has been applied to the selection. The
// selection is hidden while the list does not have the keyboard focus.
// Typing finds a row by its ID, whichever column holds the focus.
class TListView final : public QTableView
{
    Q_OBJECT

public:
    explicit TListView(QWidget* parent);

    // The text a cell shows at its column's present width.
    QString shownText(const QModelIndex& index) const;

    // The focus frame: the current row across every column, in viewport
    // coordinates; empty without a current row.
    QRect focusFrame() const;

    // Brings a row into view; the list never scrolls sideways for it, since a
    // row spans every column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Typed text finds a row by its ID and focuses, selects and shows it, as
    // the arrow keys do; the rules are at its definition.
    void keyboardSearch(const QString& search) override;

signals:
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect rowRect(int row) const;

    QString typed_;
    QElapsedTimer lastTyped_;
};
