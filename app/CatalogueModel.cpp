/*
 * Keeps the catalogue in one vector and wraps each change to its rows in the signals that attached
 * views need to stay in step. Sorting permutes the vector and then remaps the persistent indexes.
 * Painting pulls values through data(), which decodes a cell at each request, asks background_ for
 * the colour and takes the alignment from headerData(), so cells line up with their caption.
 */
#include "CatalogueModel.h"

#include <array>
#include <string>

#include "AnsiTextQt.h"
#include "SortKeys.h"

CatalogueModel::CatalogueModel(QObject* parent) : QAbstractTableModel(parent) {}

void CatalogueModel::appendRow(CatalogueRow row)
{
    const int position = static_cast<int>(rows_.size());
    // First and last position are the same for one row: with 3 rows present, the new one is
    // announced at 3. Views must hear this before the vector grows.
    beginInsertRows({}, position, position);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void CatalogueModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

const CatalogueRow& CatalogueModel::row(int position) const
{
    // at() throws std::out_of_range for a bad position; a negative one becomes a huge unsigned
    // value and fails the same check.
    return rows_.at(static_cast<std::size_t>(position));
}

const std::vector<CatalogueRow>& CatalogueModel::rows() const
{
    return rows_;
}

void CatalogueModel::sortRows(int column, int sign)
{
    // SortOrder forms every key first, so an invalid cell throws here while
    // the rows are still untouched.
    const std::vector<std::size_t> order = SortOrder(rows_, static_cast<CatalogueRow::Column>(column), sign);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // order[i] is the old position of the row that goes to i; newPosition is the inverse. An order
    // of {2, 0, 1} gives {1, 2, 0}: old row 0 is now row 1. Rows are moved out, so order must name
    // each old position once.
    std::vector<int> newPosition(order.size());
    std::vector<CatalogueRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newPosition[order[i]] = static_cast<int>(i);
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);

    // These indexes still carry old row numbers, so they are translated before layoutChanged lets
    // the views read them again.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(index.isValid()
                      ? createIndex(newPosition[static_cast<std::size_t>(index.row())], index.column())
                      : QModelIndex());
    changePersistentIndexList(from, to);

    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CatalogueModel::setRowBackground(std::function<QVariant(int position)> background)
{
    // No signal is sent; rows take their new colours at their next paint.
    background_ = std::move(background);
}

void CatalogueModel::setRowImage(const QIcon& image)
{
    rowImage_ = image;
    // An empty list has no cells to announce, and its last row would be -1.
    if (!rows_.empty())
        emit dataChanged(index(0, CatalogueRow::Id), index(rowCount() - 1, CatalogueRow::Id),
                         {Qt::DecorationRole});
}

int CatalogueModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CatalogueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CatalogueRow::kColumnCount;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const
{
    // Rejects foreign or out-of-range indexes, which keeps the unchecked subscripts below in
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& cells = rows_[static_cast<std::size_t>(index.row())].cells;
    switch (role) {
    case Qt::DisplayRole:
        return FromAnsi(cells[static_cast<std::size_t>(index.column())]);
    case Qt::DecorationRole:
        return index.column() == CatalogueRow::Id && !rowImage_.isNull() ? QVariant(rowImage_) : QVariant();
    case Qt::TextAlignmentRole:
        return headerData(index.column(), Qt::Horizontal, role);
    case Qt::BackgroundRole:
        if (!background_)
            return {};
        // A failure while choosing the colour leaves the row in its normal
        // colours; it must never reach the painting code.
        try {
            return background_(index.row());
        } catch (...) {
            return {};
        }
    default:
        return {};
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Converted once: the header asks for its captions at every paint.
    static const std::array<QString, CatalogueRow::kColumnCount> kCaptions = [] {
        std::array<QString, CatalogueRow::kColumnCount> captions;
        for (std::size_t i = 0; i < captions.size(); ++i)
            captions[i] = QString::fromUtf8(CatalogueRow::kCaptions[i]);
        return captions;
    }();
    // Row headers and sections outside the columns get Qt's default, so kCaptions is indexed only
    // from 0 to kColumnCount - 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= CatalogueRow::kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return kCaptions[static_cast<std::size_t>(section)];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(section == CatalogueRow::Id
                                                     ? Qt::AlignLeft | Qt::AlignVCenter
                                                     : Qt::AlignHCenter | Qt::AlignVCenter));
    default:
        return {};
    }
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
