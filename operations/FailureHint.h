#pragma once

#include <string>

#include "serial/EComPort.h"
#include "serial/SystemCodeMeaning.h"

// What a technician can do about a failure of the port, in one short Polish sentence (UTF-8): a
// port held by another program, a port that is not there, a device that went away during a
// transfer or does not answer the open, and on Linux a missing permission, by what the platform's code means
// (serial/SystemCodeMeaning.h); each platform words its own (posix/, windows/). Empty for every
// other failure: a hint that guesses would mislead more than the bare message. A failure the
// port marked as its device gone gets the cable hint on every platform, whatever code reported it.
std::string FailureHint(const EComPort& failure);

// The hint of a device that went away or does not answer, under whatever code a platform's
// table finds it.
inline constexpr const char* kDeviceGoneHint =
    "Urządzenie przestało odpowiadać: sprawdź kabel i adapter, a potem ponów odczyt.";

// The platform's words (posix/, windows/) for a port that is busy, missing or not permitted;
// empty for any other meaning. `failure` is the one whose code has that meaning: on Linux the
// permission hint reads the owner and mode of the device it names.
std::string MeaningHint(TSystemCodeMeaning meaning, const EComPort& failure);

// A failure's message as the error box and `mt307c` show it (UTF-8): a full stop is added when
// the last byte sorts after "."; one that ends in ".", "!" or a space keeps its end.
std::string WithFullStop(const std::string& message);

// The box's message as a screen reader is given it: WithFullStop's text without trailing blanks,
// with a full stop added where it still ends in neither "." nor "!" (a closing parenthesis), so
// that the hint after it is heard as a sentence of its own. The box on the screen keeps
// WithFullStop's text.
std::string SpokenSentence(const std::string& message);
