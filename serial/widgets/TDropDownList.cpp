#include "serial/widgets/TDropDownList.h"

TDropDownList::TDropDownList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // A selection that code makes while the list is open (the user's own pick comes only after
    // the list has closed) is the one a re-take would take again.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (listOpen_)
            settled_ = index;
    });
    connect(this, &QComboBox::activated, this, &TDropDownList::Activated);
}

void TDropDownList::showPopup()
{
    settled_ = currentIndex();
    listOpen_ = true;
    QComboBox::showPopup();
}

void TDropDownList::hidePopup()
{
    listOpen_ = false;
    QComboBox::hidePopup();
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
