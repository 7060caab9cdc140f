#include "natural_order.h"

namespace {
// The value-ordered key of the digit run at `at`: its length without leading zeros, then its digits.
QStringView digitRun(const QString& text, qsizetype& at) {
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit()) ++at;
    QStringView run = QStringView(text).mid(start, at - start);
    while (run.size() > 1 && run.front() == u'0') run = run.mid(1);
    return run;
}
}  // namespace

bool naturallyBefore(const QString& left, const QString& right) {
    qsizetype i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (left[i].isDigit() && right[j].isDigit()) {
            const QStringView a = digitRun(left, i);
            const QStringView b = digitRun(right, j);
            if (a.size() != b.size()) return a.size() < b.size();
            if (const int order = a.compare(b); order != 0) return order < 0;
            continue;
        }
        const int order = QStringView(left).mid(i, 1).compare(QStringView(right).mid(j, 1), Qt::CaseInsensitive);
        if (order != 0) return order < 0;
        ++i;
        ++j;
    }
    if ((left.size() - i) != (right.size() - j)) return left.size() - i < right.size() - j;
    return left < right;  // equal but for case: a fixed order all the same
}
