#pragma once
// What the Sort command needs of the Qt desktop: its message boxes, its progress window, the end
// of the program, and the encoding of the user's locale.

#include "progress_design.h"
#include "sort_command.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

class QtSortServices : public sorting::SortServices {
public:
    QtSortServices(QWidget* window, const QString& fileName);
    ~QtSortServices() override;

    int messageBox(const std::string& message, int style) override;
    void endProgram() override;
    const sorting::TextEncoding& textEncoding() const override { return encoding_; }
    bool progress(double share) override;

private:
    QWidget* window_;
    QString fileName_;
    sorting::TextEncoding encoding_;
    progress_design::Schedule schedule_;
    QPointer<QProgressDialog> progress_;
};
