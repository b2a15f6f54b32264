#pragma once

#include <QString>

#include "ui/TLabel.h"

// The status label, which a screen reader speaks without the user moving the focus to it.
//
// A name change of a label that has no focus is not spoken, and Qt 6.4's AT-SPI bridge can
// carry neither a live region's object attributes (it answers every widget's GetAttributes with
// an empty set) nor its Alert event (dropped). What it does carry is the role and the showing
// event, and a notification that becomes showing is spoken unasked (Orca speaks it and keeps it
// in its list of notifications). So the label is exposed as a notification, and each new text
// that says something (not the empty one) is shown to the accessibility bus again. The label on
// the screen does not change.
class TStatusLabel : public TLabel {
public:
    explicit TStatusLabel(QWidget* parent);

    // The same text again does nothing, and is not spoken again. `detail`, which the screen
    // does not show, is the notification's description: the reader says it after the text.
    void SetCaption(const QString& caption, const QString& detail = {});
};
