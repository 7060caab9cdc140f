#pragma once
// Lists the files of an open-file dialog as the Windows dialog would for the same patterns:
// "*.*" takes names without a dot too, and letters match regardless of case; and in its order:
// folders first, then files, by the column chosen, names in natural order.

#include <QSortFilterProxyModel>
#include <QStringList>

#include <string>
#include <vector>

class WildcardProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setPatterns(const std::vector<std::string>& patterns);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool accepts(const QModelIndex& sourceIndex) const;

    QStringList patterns_;
};
