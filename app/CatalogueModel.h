#pragma once

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include "CatalogueRow.h"

// The rows of ListView1, the only store of catalogue data. Cells stay code
// page 936 bytes; they are converted for display only. Column numbers are the
// data positions of CatalogueRow::Column, whatever order the header shows them in.
class CatalogueModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CatalogueModel(QObject* parent = nullptr);

    void appendRow(CatalogueRow row);
    void clear();
    const CatalogueRow& row(int position) const;
    const std::vector<CatalogueRow>& rows() const;

    // Reorders every row by one column, ascending for sign > 0. Throws
    // InvalidInteger before any row moves; selection and current index follow
    // their rows.
    void sortRows(int column, int sign);

    // Asked for each row's background (a QColor, or an empty QVariant for the
    // normal colours). A throwing function counts as no background.
    void setRowBackground(std::function<QVariant(int position)> background);

    // Shown in front of every ID.
    void setRowImage(const QIcon& image);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<CatalogueRow> rows_;
    std::function<QVariant(int)> background_;
    QIcon rowImage_;
};
