#include "progress_bar.h"

#include <QAccessibleWidget>

namespace {

// Owns nothing but a view of its bar; the value it gives is always the share the bar shows, 0 to 100.
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(QProgressBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;  // no actions, no text to edit
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? bar()->text() : QAccessibleWidget::text(kind);
    }
    // A double, as the desktop's accessibility bus carries values.
    QVariant currentValue() const override {
        const int range = bar()->maximum() - bar()->minimum();
        return range > 0 ? 100.0 * (bar()->value() - bar()->minimum()) / range : 0.0;
    }
    void setCurrentValue(const QVariant&) override {}  // the sort moves the bar, not the user
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className != QLatin1String(SortProgressBar::staticMetaObject.className())) return nullptr;
    return new ProgressBarAccessible(static_cast<SortProgressBar*>(object));
}

}  // namespace

SortProgressBar::SortProgressBar(const QString& name, int steps, QWidget* parent) : QProgressBar(parent) {
    static const bool installed = (QAccessible::installFactory(&accessibleFor), true);
    (void)installed;
    setAccessibleName(name);
    setRange(0, steps);
}
