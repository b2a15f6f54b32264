/*
 * Names a run by its start and process, and writes times as UTC text. Both text forms take their
 * numbers from UtcFields, so they agree on the date and time of one instant.
 */
#include "cli/RunIdentity.h"

#include <cstdio>

#include "cli/Platform.h"

namespace {

struct TUtcFields {
    int year;
    unsigned month, day;
    long hours, minutes, seconds, milliseconds;
};

TUtcFields UtcFields(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto since = duration_cast<milliseconds>(when.time_since_epoch());
    // Rounds towards the past, so that the time of day is not negative before 1970 either: -1 ms
    // gives 31 December 1969, 23:59:59.999.
    const auto day = floor<days>(since);
    const year_month_day date{sys_days{day}};
    const hh_mm_ss<milliseconds> time{since - day};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
            static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
            static_cast<long>(time.seconds().count()), static_cast<long>(time.subseconds().count())};
}

}  // namespace

std::string TRunIdentity::Id() const
{
    // The time stops at whole seconds; the process id tells apart runs that start within the same
    // one.
    return CompactUtcTime(started) + "-" + std::to_string(processId);
}

TRunIdentity ThisRun()
{
    return {std::chrono::system_clock::now(), ThisProcessId()};
}

std::string CompactUtcTime(std::chrono::system_clock::time_point when)
{
    const TUtcFields t = UtcFields(when);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02ld%02ld%02ldZ", t.year, t.month, t.day, t.hours, t.minutes,
                  t.seconds);
    return text;
}

std::string IsoUtcTime(std::chrono::system_clock::time_point when)
{
    const TUtcFields t = UtcFields(when);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", t.year, t.month, t.day, t.hours,
                  t.minutes, t.seconds, t.milliseconds);
    return text;
}
