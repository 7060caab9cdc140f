#pragma once
// The program's one window: choose a glossary (Browse, or type its path), Sort it, or Cancel.

#include "common_dialog.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);

private slots:
    void browse();
    void sort();
    void cancel();

private:
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    CommonDialog CommonDialog1;
    QString FileName;
};
