#include "serial/widgets/TDropDownList.h"

#include <QAbstractItemView>
#include <QAccessible>

#include "serial/widgets/DropDownListAccessible.h"

TDropDownList::TDropDownList(QWidget* parent) : QComboBox(parent)
{
    // Qt keeps its factories for the whole process; one registration serves every list.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&DropDownListAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setEditable(false);
    // A selection that code makes while the list is open is the one a re-take would take
    // again. (The user's own pick in the list moves the selection only after the list has
    // closed.)
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (view()->isVisible())
            settled_ = index;
    });
    connect(this, &QComboBox::activated, this, &TDropDownList::Activated);
    connect(this, &QComboBox::currentIndexChanged, this, &TDropDownList::TellShownEntry);
}

// The same entry again tells nothing.
void TDropDownList::TellShownEntry()
{
    const QString shown = currentText();
    if (shown == told_)
        return;
    QAccessibleTextUpdateEvent replaced(this, 0, told_, shown);
    told_ = shown;
    QAccessible::updateAccessibility(&replaced);
}

void TDropDownList::showPopup()
{
    settled_ = currentIndex();
    QComboBox::showPopup();
}

void TDropDownList::keyPressEvent(QKeyEvent* event)
{
    settled_ = currentIndex();
    QComboBox::keyPressEvent(event);
}

void TDropDownList::wheelEvent(QWheelEvent* event)
{
    settled_ = currentIndex();
    QComboBox::wheelEvent(event);
}

void TDropDownList::Activated(int index)
{
    if (index == settled_)
        return;
    settled_ = index;
    emit SelectionMoved(index);
}
