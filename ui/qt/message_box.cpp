#include "message_box.h"

#include "form1_design.h"
#include "sort_command.h"
#include "wrapping_label.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpacerItem>

namespace {

// Beyond this a text would make the box larger than a screen.
constexpr qsizetype kLongText = 1000;
// What a desktop's title bar takes beside the caption: an icon, minimise and close buttons, margins.
constexpr int kTitleBarButtons = 140;

// Puts `view` where the box's label is, in its place in the layout, and hides the label, which
// keeps the text for anyone who reads it.
void replaceTheLabel(QMessageBox& box, QWidget* view) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (label == nullptr || grid == nullptr) return;
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    label->hide();
    grid->addWidget(view, row, column, rowSpan, columnSpan);
}

// A very long text goes into a scrolling view of bounded size, so the box fits the screen and its
// buttons stay within reach.
void showInScrollingView(QMessageBox& box, const QString& text, const QRect& screen) {
    auto* view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("longText"));
    view->setReadOnly(true);
    view->setWordWrapMode(QTextOption::WrapAnywhere);  // the other modes take minutes on one long word
    view->setPlainText(text);
    view->setFixedSize(qMin(560, screen.width() * 2 / 3), qMin(280, screen.height() / 2));
    replaceTheLabel(box, view);
}

// A text with a word wider than the box may be (a long path, a line without spaces), which the
// box's label would cut off at its edge, is shown by a label that breaks such words too.
void wrapWithinTheScreen(QMessageBox& box, const QString& text, const QScreen* screen) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr) return;
    const int widest = widestTextOn(screen);
    const QRect wrapped = QFontMetrics(label->font()).boundingRect(QRect(0, 0, widest, 1 << 24), Qt::TextWordWrap, text);
    if (wrapped.width() <= widest) return;
    auto* whole = new WrappingLabel(text, widest, &box);
    whole->setObjectName(QStringLiteral("wrappedText"));
    whole->setFont(label->font());
    whole->setAlignment(label->alignment());
    replaceTheLabel(box, whole);
}

// A title bar elides a caption wider than its window: the box is made wide enough for the caption
// in a bold title font, with room for the title bar's own buttons.
void makeRoomForTheCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 5 / 4 + kTitleBarButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

int showMessageBox(QWidget* owner, const QString& text, int style) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QMessageBox box(owner);
    box.setWindowTitle(QString::fromUtf8(form1_design::kApplicationTitle.data(),
                                         static_cast<qsizetype>(form1_design::kApplicationTitle.size())));
    box.setTextFormat(Qt::PlainText);  // a line such as <b>x</b> shows as it is
    box.setText(shown);
    if (style == sorting::kOkCancelQuestion) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);  // Esc and the close box answer Cancel
    } else {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    const QScreen* screen = owner != nullptr && owner->screen() != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (shown.size() > kLongText) {
        showInScrollingView(box, shown, screen->availableGeometry());
    } else {
        wrapWithinTheScreen(box, shown, screen);
    }
    makeRoomForTheCaption(box);
    return box.exec() == QMessageBox::Cancel ? sorting::kAnswerCancel : sorting::kAnswerOk;
}
