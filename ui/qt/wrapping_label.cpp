/*
 * Measures and paints a label's text through a QTextDocument rather than QLabel's own layout.
 * sizeHint, heightForWidth and paintEvent each pass a fresh document through layOut, so the lines
 * counted for the height are the lines drawn. Font, alignment and text are read at each call, so
 * no earlier layout can go stale.
 */
#include "wrapping_label.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

int widestTextOn(const QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // An available width of 1366 gives 683, one of 1920 gives 800.
    return qMin(screen->availableGeometry().width() / 2, 800);
}

WrappingLabel::WrappingLabel(const QString& text, int widest, QWidget* parent)
    : QLabel(text, parent), widest_(widest) {
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::layOut(QTextDocument& document, int width) const {
    document.setDocumentMargin(0);
    document.setDefaultFont(font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text());
    document.setTextWidth(width);
}

int WrappingLabel::heightForWidth(int width) const {
    QTextDocument document;
    // At least 1 pixel: a negative width would tell layOut not to wrap, and the height would come
    // out too small.
    layOut(document, qMax(1, width - contentsMargins().left() - contentsMargins().right()));
    return static_cast<int>(std::ceil(document.size().height())) + contentsMargins().top() + contentsMargins().bottom();
}

QSize WrappingLabel::sizeHint() const {
    QTextDocument document;
    layOut(document, -1);
    // Rounded up, since a fraction of a pixel lost here could wrap the widest line.
    const int natural = static_cast<int>(std::ceil(document.idealWidth())) + contentsMargins().left() + contentsMargins().right();
    const int width = qMin(natural, widest_);
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const { return sizeHint(); }

void WrappingLabel::paintEvent(QPaintEvent*) {
    QTextDocument document;
    const QRect room = contentsRect();
    layOut(document, room.width());
    QPainter painter(this);
    painter.translate(room.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document draws in the palette's Text colour, a label in that of its foreground role.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(0, 0, room.width(), room.height());
    document.documentLayout()->draw(&painter, context);
}
