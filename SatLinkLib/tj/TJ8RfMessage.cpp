/*
 * Writes the RF settings block into a new message, still unsigned.
 */
#include "tj/TJ8RfMessage.h"

SignedMessage tj8RfMessage(const RfSettings& settings)
{
    SignedMessage m(RF_SETTINGS_LENGTH);
    putRfSettings(m.data(), settings);
    return m;
}
