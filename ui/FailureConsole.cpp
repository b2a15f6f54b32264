/*
 * Writes failure text through Qt's warning log, percent signs kept literal.
 */
#include "ui/FailureConsole.h"

#include <QtGlobal>

void ReportToConsole(const std::string& text) noexcept
{
    qWarning("%s", text.c_str());
}
