#include "fresh_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool pressesAButton(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

FreshInput::FreshInput(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }

FreshInput::~FreshInput() { QCoreApplication::instance()->removeEventFilter(this); }

void FreshInput::whileBusy(const std::function<void()>& work) {
    busy_ = true;
    work();
    // Input that came while the window waited for the work (the desktop holds it back until then)
    // is delivered now, and dropped.
    QCoreApplication::processEvents();
    busy_ = false;
}

bool FreshInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->isAutoRepeat() && pressesAButton(key->key())) return true;
    }
    if (busy_ && isUserInput(event->type()) && belongsToTheWindow(watched)) return true;
    return QObject::eventFilter(watched, event);
}

// A control of the window, the window itself as the desktop sees it, or one of its shortcuts.
bool FreshInput::belongsToTheWindow(QObject* receiver) const {
    if (auto* window = qobject_cast<QWindow*>(receiver)) return window == window_->windowHandle();
    if (!receiver->isWidgetType()) receiver = receiver->parent();
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget != nullptr && widget->window() == window_;
}
