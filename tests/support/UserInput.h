#pragma once

class QComboBox;
class QWidget;

// A user's input, as real key and mouse events.

// Focus on the box, then arrow keys to `index`; each key moves the selection by one entry (and
// runs the box's change handler once).
void PickWithKeyboard(QComboBox& box, int index);

// Opens the list with a click on the box, then clicks the entry.
void PickWithMouse(QComboBox& box, int index);

// A left click in the middle of the widget.
void Click(QWidget& widget);
