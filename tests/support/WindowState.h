#pragma once

#include <QString>

#include <ostream>

class TForm1;

// What the window's state tables speak of: the enabled states of Odczyt, Zapis and the channel
// box, the channel shown, and the status text.
struct TWindowState {
    bool readEnabled;
    bool writeEnabled;
    bool channelEnabled;
    int channelIndex;
    QString status;

    bool operator==(const TWindowState&) const = default;
};

void PrintTo(const TWindowState& state, std::ostream* os);

TWindowState WindowStateOf(const TForm1& form);
