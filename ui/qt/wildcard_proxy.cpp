#include "wildcard_proxy.h"

#include "file_filter.h"

#include <QFileSystemModel>

void WildcardProxy::setPatterns(std::vector<std::string> patterns) {
    patterns_ = std::move(patterns);
    invalidateFilter();
}

bool WildcardProxy::accepts(const QModelIndex& sourceIndex) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || files->isDir(sourceIndex)) return true;
    return file_filter::matchesAny(patterns_, files->fileName(sourceIndex).toStdString());
}

bool WildcardProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return accepts(sourceModel()->index(sourceRow, 0, sourceParent));
}

Qt::ItemFlags WildcardProxy::flags(const QModelIndex& index) const {
    // The file model greys out what its own patterns reject; these patterns decide instead.
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    if (index.isValid() && accepts(mapToSource(index))) flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return flags;
}
