#include "common_dialog.h"

#include "file_filter.h"
#include "wildcard_proxy.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>

namespace {
// Room for a long name beside the size, type and date, each in full, and the side bar.
constexpr QSize kDialogSize(980, 560);

// The computer, the home folder, Desktop and Documents, each where it exists.
QList<QUrl> placesOnTheSideBar() {
    QList<QUrl> places{QUrl(QStringLiteral("file:"))};
    for (const auto location :
         {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        const QUrl place = QUrl::fromLocalFile(folder);
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !places.contains(place)) places << place;
    }
    return places;
}
}  // namespace

bool CommonDialog::ShowOpen() {
    const std::vector<file_filter::Entry> entries = file_filter::parse(Filter.toStdString());
    QStringList descriptions;
    for (const auto& entry : entries) descriptions << QString::fromStdString(entry.description);

    QFileDialog dialog(owner_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // the listing follows our patterns, not the desktop's
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    auto* proxy = new WildcardProxy(&dialog);
    dialog.setProxyModel(proxy);
    if (auto* files = dialog.findChild<QFileSystemModel*>()) files->setNameFilterDisables(true);
    dialog.setNameFilters(descriptions);
    auto usePatternsOf = [&](const QString& description) {
        const qsizetype index = descriptions.indexOf(description);
        if (index >= 0) proxy->setPatterns(entries[static_cast<std::size_t>(index)].patterns);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, usePatternsOf);
    if (!descriptions.isEmpty()) usePatternsOf(descriptions.front());

    if (!InitDir.isEmpty()) dialog.setDirectory(InitDir);
    dialog.setSidebarUrls(placesOnTheSideBar());
    // Details, each column as wide as what it shows, in a dialog wide enough for them all.
    dialog.setViewMode(QFileDialog::Detail);
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        list->sortByColumn(0, Qt::AscendingOrder);  // by name, whatever the last dialog was sorted by
    }
    const QRect screen = owner_ != nullptr && owner_->screen() != nullptr ? owner_->screen()->availableGeometry()
                                                                         : QRect(0, 0, 1024, 768);
    dialog.resize(qMin(kDialogSize.width(), screen.width()), qMin(kDialogSize.height(), screen.height()));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().front();
    return true;
}
