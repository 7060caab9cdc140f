#include "common_dialog.h"

#include "file_filter.h"
#include "wildcard_proxy.h"

#include <QFileDialog>
#include <QFileSystemModel>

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

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = dialog.selectedFiles().front();
    return true;
}
