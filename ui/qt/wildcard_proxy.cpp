#include "wildcard_proxy.h"

#include "natural_order.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>

#include <algorithm>

namespace {
// Letters match regardless of case; and as on Windows, "NAME.*" (so "*.*") takes a name without a
// dot too. Each pattern is one: QDir would split a single string at spaces.
bool matches(const QString& pattern, const QString& fileName) {
    if (pattern.endsWith(QLatin1String(".*")) && !fileName.contains(u'.') &&
        QDir::match(QStringList{pattern.chopped(2)}, fileName)) {
        return true;
    }
    return QDir::match(QStringList{pattern}, fileName);
}
}  // namespace

void WildcardProxy::setPatterns(const std::vector<std::string>& patterns) {
    patterns_.clear();
    for (const std::string& pattern : patterns) patterns_ << QString::fromStdString(pattern);
    invalidateFilter();
}

bool WildcardProxy::accepts(const QModelIndex& sourceIndex) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || files->isDir(sourceIndex)) return true;
    const QString name = files->fileName(sourceIndex);
    return std::any_of(patterns_.begin(), patterns_.end(), [&name](const QString& pattern) { return matches(pattern, name); });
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

bool WildcardProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr) return QSortFilterProxyModel::lessThan(left, right);
    // Folders come first whichever way the list is sorted.
    const bool leftIsFolder = files->isDir(left), rightIsFolder = files->isDir(right);
    if (leftIsFolder != rightIsFolder) return (sortOrder() == Qt::AscendingOrder) == leftIsFolder;
    const QString leftName = files->fileName(left), rightName = files->fileName(right);
    switch (left.column()) {
    case 1:  // size
        if (files->size(left) != files->size(right)) return files->size(left) < files->size(right);
        break;
    case 2:  // type
        if (const QString a = files->type(left), b = files->type(right); a != b) return naturallyBefore(a, b);
        break;
    case 3:  // date modified
        if (const QDateTime a = files->lastModified(left), b = files->lastModified(right); a != b) return a < b;
        break;
    default:
        break;
    }
    return naturallyBefore(leftName, rightName);
}
