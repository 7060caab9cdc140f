#pragma once
// The open-file dialog of Form1: set Filter, call ShowOpen, read FileName.

#include <QString>

class QWidget;

class CommonDialog {
public:
    explicit CommonDialog(QWidget* owner) : owner_(owner) {}

    // "description|pattern|description|pattern", as the Windows dialog takes it.
    QString Filter;
    // The folder the dialog opens in; empty: the desktop's default.
    QString InitDir;
    // The chosen file's full path; left as it was when the dialog is dismissed.
    QString FileName;

    // Shows the dialog modally; true when the user chose a file.
    bool ShowOpen();

private:
    QWidget* owner_;
};
