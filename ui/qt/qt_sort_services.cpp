#include "qt_sort_services.h"

#include "form1_design.h"
#include "message_box.h"
#include "progress_bar.h"
#include "progress_design.h"
#include "wrapping_label.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

namespace {
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
}  // namespace

QtSortServices::QtSortServices(QWidget* window, const QString& fileName)
    : window_(window), fileName_(fileName), encoding_(sorting::systemTextEncoding()) {}

QtSortServices::~QtSortServices() { delete progress_; }

int QtSortServices::messageBox(const std::string& message, int style) {
    // Over the progress window while it is open, so that a question comes on top of it.
    QWidget* owner = progress_ != nullptr && progress_->isVisible() ? progress_.data() : window_;
    return showMessageBox(owner, text(message), style);
}

// The window is the program's only one: once it closes, the event loop ends with status 0.
void QtSortServices::endProgram() {
    delete progress_;
    window_->close();
}

bool QtSortServices::progress(double share) {
    if (progress_ == nullptr && schedule_.opensAt(share)) {
        const QString shown = text(progress_design::text(fileName_.toStdString()));
        progress_ = new QProgressDialog(shown, text(progress_design::kCancel), 0, progress_design::kBarSteps, window_);
        progress_->setBar(new SortProgressBar(shown, progress_design::kBarSteps));
        // A long name breaks into lines within the screen, as in the boxes.
        auto* label = new WrappingLabel(shown, widestTextOn(window_->screen()));
        label->setAlignment(Qt::AlignCenter);
        progress_->setLabel(label);
        progress_->setWindowTitle(text(form1_design::kApplicationTitle));
        progress_->setWindowModality(Qt::WindowModal);  // Form1 takes no input, as under a message box
        progress_->setMinimumDuration(0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setMinimumWidth(420);
        // Esc, as the Cancel button and the close box, stops the sort.
        QObject::connect(progress_, &QDialog::rejected, progress_, &QProgressDialog::cancel);
        progress_->show();
    }
    if (progress_ == nullptr) {
        // Not shown yet: keep the desktop informed that the program lives, but take no input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    progress_->setValue(progress_design::barStep(share));
    QCoreApplication::processEvents();  // repaint, move, and hear Cancel or Esc
    const bool carryOn = !progress_->wasCanceled();
    if (progress_design::Schedule::closesAt(share)) delete progress_;
    return carryOn;
}
