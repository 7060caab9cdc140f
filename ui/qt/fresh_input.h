#pragma once
// Each key press and click acts once. A held Enter or Esc presses a button once, however long it
// is held, in every window of the program: its repeats would answer the next box, or press Sort
// again once the focus is back there. And what reaches the main window while a sort runs there
// (typed or clicked before its first box or progress window opened, or as the sort ended) is
// dropped, so that none of it starts a second sort or ends the program.

#include <QObject>

#include <functional>

class QWidget;

// Owns nothing; watches every event of the application while it lives. Invariant: while `busy_`
// is set, no key, click, wheel turn or drop reaches `window_`, its controls or its shortcuts.
class FreshInput : public QObject {
    Q_OBJECT

public:
    explicit FreshInput(QWidget* window);
    ~FreshInput() override;

    // Runs `work` with the window closed to input, then drops what input it left waiting.
    void whileBusy(const std::function<void()>& work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToTheWindow(QObject* receiver) const;
    QWidget* window_;
    bool busy_ = false;
};
