/*
 * timestamp reads the clock with gettimeofday and passes it to formatTimestamp. That function
 * converts it with gmtime_r (UTC) and cuts the microseconds down to whole milliseconds.
 */
#include "core/timestamp.h"

#include <cstdio>
#include <sys/time.h>

std::string formatTimestamp(time_t seconds, long microseconds)
{
    struct tm t = {};
    // A time that gmtime_r cannot convert gives the empty text.
    if (gmtime_r(&seconds, &t) == nullptr)
        return std::string();
    char text[64];
    snprintf(text, sizeof text, "%d/%02d/%02d %d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
             t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(microseconds / 1000));
    return text;
}

std::string timestamp()
{
    struct timeval now = {};
    gettimeofday(&now, nullptr);
    return formatTimestamp(now.tv_sec, static_cast<long>(now.tv_usec));
}
