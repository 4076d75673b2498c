// DVB-S2 stream selection of the current receiver. Each command writes one
// parameter, which is also the feature a model must have, and answers 0 when
// the change was applied and -1 otherwise.
#ifndef RXMT_COMMANDS_DVBS2COMMANDS_H
#define RXMT_COMMANDS_DVBS2COMMANDS_H

// Modulator gold code, 0 to 262141.
int setGoldCode_command(int code);
// Input stream identifier filtering on or off.
int isi_command(bool on);
// Input stream identifier, 0 to 255.
int setISI_command(int isi);
// Target MODCOD: one word ("8/916PSK", "ANY") or two ("8/9 16PSK"), which
// are joined; the text is not changed.
int modcod_command(const char* text);

// The code of a MODCOD key (0 for any, 1 to 23), or -1 when the key begins
// with no word of the table. Exposed for tests.
int modcodCode(const char* key);

#endif
