// The forms a status decoder's texts may take, by parameter, for every
// family's status fuzz target: short printable texts; flags "0" or "1";
// counts, codes and levels decimal (never negative unless the value is a
// signed level or offset); fractional values numbers; addresses dotted; the
// MAC address six hexadecimal bytes; a percentage from 0 to 140 (the
// T4-plus rule is not capped).
#ifndef RXMT_TESTS_FUZZ_STATUSTEXTS_H
#define RXMT_TESTS_FUZZ_STATUSTEXTS_H

#include <string>

#include "core/ReceiverParameter.h"

// Fails the run when `text` (the decoder's text of `p`; "" means no value)
// does not have the form of `p`.
void checkStatusText(ReceiverParameter p, const std::string& text);

#endif
