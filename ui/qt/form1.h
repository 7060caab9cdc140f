#pragma once
// The program's one window: choose a glossary (Browse, or type its path), Sort it, or Cancel.

#include "common_dialog.h"
#include "sort_command.h"

#include <QString>
#include <QWidget>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QLineEdit;
class QPushButton;

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    // What the Sort command works with; tests make it read in small blocks, so that it takes a while.
    void setSortOptions(const sorting::SortOptions& options);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void browse();
    void sort();
    void cancel();

private:
    void choose(const QString& fileName);
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    CommonDialog CommonDialog1;
    QString FileName;
    sorting::SortOptions sortOptions_;
};
