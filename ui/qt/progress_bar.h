#pragma once
// The progress window's bar, as a screen reader meets it: named by what it shows the progress of,
// with a value read as a percentage, and nothing to do, since it only shows how far the sort has gone.

#include <QProgressBar>

class SortProgressBar : public QProgressBar {
    Q_OBJECT

public:
    SortProgressBar(const QString& name, int steps, QWidget* parent = nullptr);
};
