#include "serial/widgets/TDropDownList.h"

#include <QAbstractItemView>

TDropDownList::TDropDownList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // A selection that code makes while the list is open is the one a re-take would take
    // again. (The user's own pick in the list moves the selection only after the list has
    // closed.)
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (view()->isVisible())
            settled_ = index;
    });
    connect(this, &QComboBox::activated, this, &TDropDownList::Activated);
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
