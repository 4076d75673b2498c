/*
 * Builds a receiver object from a discovery reply or a status packet. The device code and byte 33
 * of the datagram pick a row of kModels, and that row's family in kFamilies supplies the minimum
 * datagram length and the constructor. The new receiver is then seeded with the sender's address
 * and status port. The file also formats the MAC addresses found in these datagrams and recognises
 * them by their maker prefix.
 */
#include "core/ReceiverFactory.h"

#include <cstdio>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Receiver.h"
#include "core/itoa.h"

namespace {

// hasMakerPrefix compares only the first eight characters of a MAC text against this.
const char kMakerPrefix[] = "02-48-17";

// Indexed by ReceiverFamilyId.
const ReceiverFamily kFamilies[FAMILY_COUNT] = {
    {FAMILY_T8, "T8", 94, -1, makeT8Receiver},
    {FAMILY_T6, "T6", 424, 34, makeTPlusReceiver},
    {FAMILY_T4PLUS, "T4-plus", 426, 34, makeTPlusReceiver},
    {FAMILY_TJ8, "TJ8", 130, 4, makeTJReceiver},
    {FAMILY_T6V, "T6V", 136, 34, makeT6VReceiver},
    {FAMILY_T4J, "T4J", 180, 34, makeT4JReceiver},
    {FAMILY_LEGACY, "legacy", ReceiverFactory::MIN_STATUS_LENGTH, 48, makeLegacyReceiver},
};

}  // namespace

// An id outside the table is answered with the T8 row, so the table is never read out of range.
const ReceiverFamily& receiverFamily(ReceiverFamilyId id)
{
    return kFamilies[id >= 0 && id < FAMILY_COUNT ? id : FAMILY_T8];
}

// Every device code the receivers report, with its model's DEVICE_TYPE
// number and family. A family that is not built yet has no constructor, and
// its codes yield no receiver.
const ReceiverFactory::Model ReceiverFactory::kModels[] = {
    {50, BYTE33_ANY, 3, "T4V21", FAMILY_LEGACY},
    {51, BYTE33_ANY, 4, "T4V3", FAMILY_LEGACY},
    {67, BYTE33_ANY, 5, "G4", FAMILY_LEGACY},
    {52, BYTE33_ANY, 6, "T4V", FAMILY_LEGACY},
    {103, BYTE33_ANY, 7, "T4CA", FAMILY_T4PLUS},
    {68, BYTE33_ANY, 8, "G4V", FAMILY_LEGACY},
    {85, BYTE33_ANY, 9, "T4J", FAMILY_T4J},
    {105, BYTE33_HIGH_NIBBLE_5, 10, "D4OZADE", FAMILY_T4PLUS},
    {107, BYTE33_ANY, 11, "T4FK", FAMILY_T4PLUS},
    {105, BYTE33_OTHER, 12, "T4PLUS", FAMILY_T4PLUS},
    {102, BYTE33_ANY, 13, "D4IROVI", FAMILY_T4PLUS},
    {118, BYTE33_ANY, 13, "D4IROVI", FAMILY_T4PLUS},
    {106, BYTE33_ANY, 14, "Z4IZIZO", FAMILY_T4PLUS},
    {104, BYTE33_ANY, 15, "D4OZEZEVI", FAMILY_T4PLUS},
    {108, BYTE33_ANY, 16, "T4IPREMAP", FAMILY_T4PLUS},
    {112, BYTE33_ANY, 17, "T6", FAMILY_T6},
    {113, BYTE33_ANY, 18, "R6UVE", FAMILY_T6},
    {114, BYTE33_ANY, 19, "T6CA", FAMILY_T6},
    {115, BYTE33_ANY, 20, "R6IDERO", FAMILY_T6},
    {120, BYTE33_ANY, 21, "Z6IRODAZU", FAMILY_T6},
    {121, BYTE33_ANY, 22, "Z6ARUVAVE2", FAMILY_T6},
    {122, BYTE33_ANY, 23, "Z6UDOVORADUZ", FAMILY_T6},
    {116, BYTE33_ANY, 24, "T6FK", FAMILY_T6},
    {117, BYTE33_ANY, 25, "D6ODURO", FAMILY_T6},
    {128, BYTE33_ANY, 26, "T6V", FAMILY_T6V},
    {130, BYTE33_ANY, 27, "T6VCA", FAMILY_T6V},
    {119, BYTE33_ANY, 28, "T6J", FAMILY_T6},
    {144, BYTE33_ANY, 29, "T8N", FAMILY_TJ8},
    {0x0001, BYTE33_ANY, 30, "T8", FAMILY_T8},
    {0x0101, BYTE33_ANY, 31, "T8CA", FAMILY_T8},
    {0x0002, BYTE33_ANY, 32, "T8S2", FAMILY_T8},
    {0x0202, BYTE33_ANY, 33, "T8D", FAMILY_T8},
    {0x0402, BYTE33_ANY, 34, "T8E", FAMILY_T8},
    {0x0602, BYTE33_ANY, 35, "T8R", FAMILY_T8},
    {0x0812, BYTE33_ANY, 36, "T8M", FAMILY_T8},
    {0x0912, BYTE33_ANY, 37, "T8MCA", FAMILY_T8},
    {0x0102, BYTE33_ANY, 38, "T8S2CA", FAMILY_T8},
    {0x0011, BYTE33_ANY, 39, "T8V", FAMILY_T8},
    {0x0111, BYTE33_ANY, 40, "T8VCA", FAMILY_T8},
    {0x0012, BYTE33_ANY, 41, "T8VS2", FAMILY_T8},
    {0x0112, BYTE33_ANY, 42, "T8VS2CA", FAMILY_T8},
};

// The count comes from the array size, so adding a row needs no other change.
const int ReceiverFactory::kModelCount = sizeof kModels / sizeof kModels[0];

const ReceiverFactory::Model* ReceiverFactory::lookup(uint16_t code, uint8_t byte33)
{
    // The first row with the code and a matching byte33 rule wins. Code 105 has two rows: byte33
    // 0x5A picks D4OZADE (device type 10), 0x3A picks T4PLUS (12). Codes 102 and 118 give the same
    // model.
    const bool nibble5 = (byte33 & 0xF0) == 0x50;
    for (int i = 0; i < kModelCount; ++i) {
        const Model& m = kModels[i];
        if (m.code != code)
            continue;
        if (m.byte33 == BYTE33_HIGH_NIBBLE_5 && !nibble5)
            continue;
        if (m.byte33 == BYTE33_OTHER && nibble5)
            continue;
        return &m;
    }
    return nullptr;
}

int ReceiverFactory::statusLength(ReceiverFamilyId family) { return receiverFamily(family).statusLength; }

// A family without a constructor makes every model of it unbuildable, so Create returns null for
// its codes.
bool ReceiverFactory::buildable(const Model& model) { return receiverFamily(model.family).make != nullptr; }

// Legacy models always need MIN_STATUS_LENGTH; other families need their status length for a
// status packet and DISCOVERY_REPLY_LENGTH for a discovery reply.
int ReceiverFactory::minimumLength(const Model& model, bool isStatus)
{
    if (model.family == FAMILY_LEGACY)
        return MIN_STATUS_LENGTH;
    return isStatus ? statusLength(model.family) : DISCOVERY_REPLY_LENGTH;
}

// Where Create reads the device code:
//
//   datagram          offset  width  order  field
//   discovery reply   2       2      BE     device code
//   status packet     32      1      -      device code
//   either            33      1      -      picks the model of code 105 (high nibble 5: D4OZADE)
Receiver* ReceiverFactory::Create(const unsigned char* datagram, int length, const std::string& address, int port,
                                  bool isStatus)
{
    // 34 bytes are the least that holds byte 33, which is read in either case.
    if (datagram == nullptr || length < 34)
        return nullptr;
    // A status packet carries the code in one byte, so only codes below 256 can be found that way;
    // 0x0402 (T8E), for example, is found only from a discovery reply.
    const uint16_t code = isStatus ? datagram[32] : getU16be(datagram + 2);
    const Model* model = lookup(code, datagram[33]);
    if (model == nullptr || !buildable(*model) || length < minimumLength(*model, isStatus))
        return nullptr;

    // The constructor gets a full MAX_DATAGRAM buffer, zero-padded after a short datagram, with
    // anything longer cut off.
    unsigned char copy[MAX_DATAGRAM] = {};
    std::memcpy(copy, datagram, static_cast<size_t>(length < MAX_DATAGRAM ? length : MAX_DATAGRAM));
    Receiver* receiver = receiverFamily(model->family).make(model->deviceType, code, copy);
    if (receiver == nullptr)
        return nullptr;

    // With an empty address, RECEIVER_IP stays unset.
    if (!address.empty())
        receiver->setCurrentParameter(RECEIVER_IP, address);
    // Twelve characters hold any 32-bit int in decimal with its sign and terminator.
    char number[12];
    // The receiver is marked remote when no port was given or when the model has no
    // BROADCAST_STATUS_PORT to store it in.
    if (port == 0 || !receiver->setCurrentParameter(BROADCAST_STATUS_PORT, itoa(port, number, 10)))
        receiver->setRemote();
    return receiver;
}

std::string ReceiverFactory::MACText(const unsigned char* six)
{
    // Six lowercase hex pairs with dashes take 17 characters plus the terminator; `six` must point
    // at six readable bytes.
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", six[0], six[1], six[2], six[3], six[4],
                  six[5]);
    return text;
}

bool ReceiverFactory::hasMakerPrefix(const std::string& macText)
{
    return macText.compare(0, sizeof kMakerPrefix - 1, kMakerPrefix) == 0;
}

std::string ReceiverFactory::MACFromStatus(const unsigned char* packet, int length)
{
    if (packet == nullptr || length < MIN_STATUS_LENGTH)
        return "";
    // Legacy models, then T6, T4-plus, T4J and T6V, then TJ8.
    static const int kPlaces[] = {48, 34, 4};
    // The offsets are tried in order, and the first text carrying the maker prefix is returned. A
    // MAC with any other prefix gives "".
    for (int offset : kPlaces) {
        std::string text = MACText(packet + offset);
        if (hasMakerPrefix(text))
            return text;
    }
    return "";
}

std::string ReceiverFactory::MACFromDiscovery(const unsigned char* reply, int length)
{
    if (reply == nullptr || length < DISCOVERY_REPLY_LENGTH)
        return "";
    // A discovery reply holds the MAC at offset 20 only.
    std::string text = MACText(reply + 20);
    return hasMakerPrefix(text) ? text : "";
}
