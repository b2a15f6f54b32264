/*
 * Turns a fresh, unmodified Enter press into a click; other keys reach QPushButton.
 */
#include "ui/TButton.h"

#include <QKeyEvent>

TButton::TButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event)
{
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Qt::KeypadModifier is not tested, so the keypad's Enter still clicks.
    const bool modified =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Auto-repeats go to the base class, so holding Enter clicks once.
    if (enterKey && !modified && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
