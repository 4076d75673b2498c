// The time of the moment as text, as status values and documents carry it.
#ifndef SATLINK_CORE_TIMESTAMP_H
#define SATLINK_CORE_TIMESTAMP_H

#include <ctime>
#include <string>

// The current UTC time: "year/month/day hour:minute:second.millisecond" with
// two-digit month, day, minute and second, the hour without a leading zero
// and three-digit milliseconds, e.g. "2024/01/05 7:03:09.042".
std::string timestamp();

// The same text for a given time: `seconds` since the epoch and `microseconds`
// (0 to 999999) within that second.
std::string formatTimestamp(time_t seconds, long microseconds);

#endif
