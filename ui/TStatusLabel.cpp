#include "ui/TStatusLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class TStatusAccessible : public QAccessibleWidget {
public:
    explicit TStatusAccessible(TStatusLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const TStatusLabel*>(widget())->Caption();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* StatusAccessibleFactory(const QString&, QObject* object)
{
    if (auto* label = dynamic_cast<TStatusLabel*>(object))
        return new TStatusAccessible(label);
    return nullptr;
}

}  // namespace

TStatusLabel::TStatusLabel(QWidget* parent)
    : TLabel(parent)
{
    // Qt keeps its factories for the whole process; one registration serves every window.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&StatusAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
}

void TStatusLabel::SetCaption(const QString& caption, const QString& detail)
{
    if (caption == Caption())
        return;
    setAccessibleDescription(detail);  // before the text, which the reader reads it with
    TLabel::SetCaption(caption);  // fires the name change
    if (!caption.isEmpty()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}
