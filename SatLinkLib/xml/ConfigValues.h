// The kinds of value a configuration file carries, and the check a value
// read from a file passes before it is stored as a pending value.
#ifndef SATLINK_XML_CONFIGVALUES_H
#define SATLINK_XML_CONFIGVALUES_H

#include <string>

enum class ValueKind {
    Address,         // four decimal numbers 0-255 joined by dots
    Port,            // decimal 0-65535
    CommandPort,     // decimal 1-65535: the port the receiver takes its commands on
    Pid,             // decimal 0-8191
    Unsigned16,      // decimal 0-65535 (program numbers, CAM watchdog interval)
    Byte,            // decimal 0-255 (TTL, input stream identifier, CipherSaber iterations)
    GoldCode,        // decimal 0-262141
    Number,          // a finite, non-negative decimal number ("1200", "27.5", "1.2e3")
    LBandFrequency,  // a Number from 950 to 2150 (MHz)
    LoFrequency      // a Number from 0 to 32767 (MHz)
};

// True when `text` is a value of `kind` (the ranges are those of the commands
// that set the same settings, core/SettingLimits.h). `stored` then receives
// the text to store: the canonical form of an address or an integer
// ("010.1.1.1" gives "10.1.1.1", "0080" gives "80"), a number unchanged. On
// false `stored` is left as it was; an empty text is never a value.
bool checkValue(ValueKind kind, const std::string& text, std::string& stored);

// The dotted text of a value that passes the Address check, else "".
std::string canonicalAddressText(const std::string& text);

#endif
