// The requests of the CAM in a T8 receiver's common interface slot: each
// carries one EN 50221 APDU to the CAM (T8_CAM_SEND_MMI) or asks for the
// object the CAM has pending (T8_CAM_READ_MMI) or for its product texts
// (T8_CAM_PRODUCT_INFO); and the replies to the last two.
#ifndef SATLINK_T8_T8CAMREQUEST_H
#define SATLINK_T8_T8CAMREQUEST_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/MessageFields.h"
#include "core/SignedMessage.h"
#include "core/ValueReader.h"
#include "core/ValueText.h"
#include "t8/T8Command.h"

class MMIMessage;

const int T8_CAM_REQUEST_LENGTH = 1050;
const int T8_CAM_REPLY_LENGTH = 1028;
const size_t T8_CAM_APDU_MAX = 1024;
// Bytes of data in a reply (from offset 5).
const int T8_CAM_REPLY_DATA = T8_CAM_REPLY_LENGTH - 5;
// The longest answer text: its APDU's one-byte length field (text + 1) must
// stay below 128.
const size_t T8_CAM_ANSWER_MAX = 126;
// Longest product text kept.
const size_t T8_CAM_TEXT_MAX = 254;

// A CAM request, 1050 bytes:
//
//   offset  width  order  field
//   0       1      -      0x00
//   1       1      -      command: 5 read the pending object, 6 send an APDU,
//                         7 product information
//   2       2      BE     APDU length (0 for 5 and 7)
//   4       1024   -      the APDU, zero-filled after its end
//   1028    2      LE     random
//   1030    20     -      signature over bytes 0-1029
//
// `command` is T8_CAM_READ_MMI, T8_CAM_SEND_MMI or T8_CAM_PRODUCT_INFO;
// `length` at most 1024. Returned unsigned: the caller signs it with the
// family's key block.
SignedMessage t8CamRequest(T8Command command, const uint8_t* apdu, size_t length);

// The APDUs sent with T8_CAM_SEND_MMI (tags of EN 50221, then the one-byte
// length of the body, then the body):
//   close_mmi   9F 88 00  00
//   enter_menu  9F 80 22  00
//   menu_answ   9F 88 0B  01  choice (low 8 bits)
//   answ        9F 88 08  L   01 (answ_id: answer), the text without its
//                             terminating zero; L = text length + 1
SignedMessage t8CamCloseMmi();
SignedMessage t8CamEnterMenu();
SignedMessage t8CamMenuAnswer(int choice);
// False, building nothing, for a text longer than T8_CAM_ANSWER_MAX.
bool t8CamAnswer(const std::string& text, SignedMessage& out);

// A reply to T8_CAM_READ_MMI or T8_CAM_PRODUCT_INFO, exactly 1028 bytes:
//
//   offset  width  order  field
//   0       1      -      0x00
//   1       1      -      the command
//   2       2      BE     length of the data (T8_CAM_READ_MMI)
//   4       1      -      not read
//   5       1023   -      data: the MMI object, or the product texts
//
// The product texts: the manufacturer, zero-terminated, from byte 5, then the
// product name, zero-terminated, right after it; each cut to 254 characters
// and to the reply's end. False for another length or command word.
bool t8DecodeCamProductInfo(const uint8_t* reply, int length, std::string& manufacturer,
                            std::string& product);

// The MMI object of a T8_CAM_READ_MMI reply: its bytes and length within the
// reply's data. False for another length or command word, and for a length
// below 4 or beyond the data bytes.
bool t8CamMmiObject(const uint8_t* reply, int length, const uint8_t** object, int* objectLength);

// The menu option texts kept (the receiver's list of options).
const int T8_CAM_MENU_OPTIONS = 254;

// The value texts of a parsed CAM object. An enquiry: MMI_MESSAGE_TYPE "3",
// MMI_ANSWER_BLIND "1"/"0", MMI_ANSWER_LENGTH and MMI_ENQUIRY_TEXT. A menu
// ("1") or a list ("2"): MMI_NUMBER_OF_OPTIONS, MMI_MENU_TITLE_TEXT,
// MMI_MENU_SUBTITLE_TEXT, MMI_MENU_BOTTOM_TEXT and one MMI_MENU_OPTION entry
// per item, at most 254 (the number of options counts those kept). Nothing
// for any other object.
ValueTexts t8MmiValueTexts(const MMIMessage& message);

#endif
