// Commands that change how the current receiver tunes and drives its LNB.
// Each answers 0 when the change was applied and -1 otherwise, and prints
// its result.
#ifndef RXMT_COMMANDS_RFCOMMANDS_H
#define RXMT_COMMANDS_RFCOMMANDS_H

#include <string>

// Symbol rate in megasymbols per second, 0.128 to 45.0; 0 selects the
// automatic rate on models that have one.
int sym_command(float rate);
// L-band receive frequency in MHz, 950 to 2150.
int rfreq_command(float frequency);
// "11-15v", "13-18v" or "21v".
int lnbvoltage_command(const char* word);
// "22KHz" or "44KHz".
int lnbtonefreq_command(const char* word);
int lnbpower_command(bool on);
int linecompensation_command(bool on);
int lnbtone_command(bool on);
// "vertical", "right", "horizontal" or "left".
int lnbpolarization_command(const char* word);
// "DVB-S2"/"DVBS2", "DVB-S"/"DVBS" or "AUTO".
int receivermode_command(const char* word);

// A float as a text stream writes it by default: up to 6 significant digits,
// no trailing zeros (27500, 1234.57, 0). Values typed by the user are written
// to the receiver in this form.
std::string defaultFloatText(float value);

#endif
