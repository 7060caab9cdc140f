#pragma once
// A label of plain text that breaks its lines between words and, where a word (a long path, a
// line without spaces) is wider than the label, inside the word, so that the whole text shows
// within the width it is given. A QLabel breaks between words only, and cuts a longer word off.

#include <QLabel>

class QScreen;
class QTextDocument;

// The widest a window's text may be on `screen`: room is left beside it for the window's margins
// and icon, and Qt lets a message box grow no wider than this and its margins.
int widestTextOn(const QScreen* screen);

// Owns nothing but its text, laid out anew for each measure and paint. Invariant: never wider
// than `widest`, and as high as its text needs at the width it has.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    WrappingLabel(const QString& text, int widest, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text laid out at `width` pixels; a width of -1 lays each line out whole.
    void layOut(QTextDocument& document, int width) const;
    int widest_;
};
