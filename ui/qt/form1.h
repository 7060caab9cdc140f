#pragma once
// The program's one window: choose a glossary (Browse, or type its path), Sort it, or Cancel.

#include "common_dialog.h"
#include "form1_design.h"
#include "fresh_input.h"
#include "sort_command.h"

#include <QString>
#include <QWidget>

#include <array>
#include <utility>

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
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void browse();
    void sort();
    void cancel();

private:
    // Each control with its place in the design.
    std::array<std::pair<QWidget*, const form1_design::Control*>, 5> controls() const;
    // Places the window and its controls for the desktop's font: as designed at the design's font,
    // all grown alike by a larger one, flowing within the screen where the grown design is wider.
    void layOut();
    int widthOnTheScreen() const;
    void choose(const QString& fileName);
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    CommonDialog CommonDialog1;
    QString FileName;
    sorting::SortOptions sortOptions_;
    FreshInput freshInput_;
};
