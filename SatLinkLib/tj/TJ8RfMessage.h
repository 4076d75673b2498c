// The RF and LNB settings of a TJ8 receiver: the settings block that the T8
// family sends too (core/RfSettings.h), without a command word.
#ifndef SATLINK_TJ_TJ8RFMESSAGE_H
#define SATLINK_TJ_TJ8RFMESSAGE_H

#include "core/RfSettings.h"
#include "core/SignedMessage.h"

// 40 bytes:
//
//   offset  width  order  field
//   0       18     -      the RF settings block (core/RfSettings.h)
//   18      2      LE     random
//   20      20     -      signature over bytes 0-19
//
// Returned unsigned: the caller signs it with the family's key block.
const int TJ8_RF_MESSAGE_LENGTH = 40;
SignedMessage tj8RfMessage(const RfSettings& settings);

#endif
