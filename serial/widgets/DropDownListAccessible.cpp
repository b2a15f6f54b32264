/*
 * Presents a TDropDownList to assistive technology as a combo box whose current entry serves both
 * as its value and as read-only text. The factory builds the adapter for a matching object, and
 * clients then reach the text part through interface_cast. The adapter keeps no copy of the entry
 * or of the popup's state: answers about them are read from the box at the time of the call, and
 * the show-menu and press actions act on its popup.
 */
#include "serial/widgets/DropDownListAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QRect>

#include "serial/widgets/TDropDownList.h"

namespace {

class TDropDownListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TDropDownListAccessible(TDropDownList* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The text interface is a second base at its own address inside the object, so the cast
        // must come before the conversion to void*, which would lose that offset.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The open list, as Qt's own combo box has it; its parent is the box again.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child->object() == Box()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(kind);  // the name: the caption whose buddy the box is
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Both actions toggle: the same request opens a closed list and closes an open one.
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // QAccessibleTextInterface: the shown entry, read-only, selected as a whole.
    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 3 and 6 on "ttyUSB0" give "USB".
        return Shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    int selectionCount() const override { return Shown().isEmpty() ? 0 : 1; }
    // Selection 0 spans the whole entry, 0 to 5 for "ttyS0"; another index gets the empty range 0
    // to 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = selectionIndex == 0 ? characterCount() : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int offset) const override
    {
        const QString shown = Shown();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(Box()->font());
        const QRect field = rect();
        // The character starts where the text before it ends: offset 3 of "ttyS0" lies the width
        // of "tty" from the left edge. rect() is in screen coordinates, so the result is too.
        const int left = field.left() + metrics.horizontalAdvance(shown.left(offset));
        return {left, field.top(), metrics.horizontalAdvance(shown.at(offset)), field.height()};
    }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    // The cast holds because the constructor accepts nothing but a TDropDownList.
    TDropDownList* Box() const { return static_cast<TDropDownList*>(widget()); }
    QString Shown() const { return Box()->currentText(); }
};

}  // namespace

QAccessibleInterface* DropDownListAccessibleFactory(const QString&, QObject* object)
{
    // The cast also matches derived classes such as TComComboBox, so the class name is not needed.
    // For other objects the null result lets Qt go on to its other factories; a returned adapter
    // is owned by Qt's accessibility cache.
    if (auto* box = qobject_cast<TDropDownList*>(object))
        return new TDropDownListAccessible(box);
    return nullptr;
}
