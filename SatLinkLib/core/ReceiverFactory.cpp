#include "core/ReceiverFactory.h"

#include <cstdio>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Receiver.h"
#include "core/itoa.h"
#include "t8/T8.h"
#include "t8/T8CA.h"
#include "t8/T8D.h"
#include "t8/T8E.h"
#include "t8/T8M.h"
#include "t8/T8MCA.h"
#include "t8/T8R.h"
#include "t8/T8S2.h"
#include "t8/T8S2CA.h"
#include "t8/T8V.h"
#include "t8/T8VCA.h"
#include "t8/T8VS2.h"
#include "t8/T8VS2CA.h"

namespace {

template <class M>
Receiver* make(const unsigned char* packet)
{
    return new M(packet);
}

const char kMakerPrefix[] = "02-48-17";

}  // namespace

// Every device code the receivers report. A family that is not built yet has
// its rows with no constructor; building it only fills in `make`.
const ReceiverFactory::Model ReceiverFactory::kModels[] = {
    {50, BYTE33_ANY, 3, "T4V21", FAMILY_LEGACY, nullptr},
    {51, BYTE33_ANY, 4, "T4V3", FAMILY_LEGACY, nullptr},
    {67, BYTE33_ANY, 5, "G4", FAMILY_LEGACY, nullptr},
    {52, BYTE33_ANY, 6, "T4V", FAMILY_LEGACY, nullptr},
    {103, BYTE33_ANY, 7, "T4CA", FAMILY_T4PLUS, nullptr},
    {68, BYTE33_ANY, 8, "G4V", FAMILY_LEGACY, nullptr},
    {85, BYTE33_ANY, 9, "T4J", FAMILY_T4J, nullptr},
    {105, BYTE33_HIGH_NIBBLE_5, 10, "D4OZADE", FAMILY_T4PLUS, nullptr},
    {107, BYTE33_ANY, 11, "T4FK", FAMILY_T4PLUS, nullptr},
    {105, BYTE33_OTHER, 12, "T4PLUS", FAMILY_T4PLUS, nullptr},
    {102, BYTE33_ANY, 13, "D4IROVI", FAMILY_T4PLUS, nullptr},
    {118, BYTE33_ANY, 13, "D4IROVI", FAMILY_T4PLUS, nullptr},
    {106, BYTE33_ANY, 14, "Z4IZIZO", FAMILY_T4PLUS, nullptr},
    {104, BYTE33_ANY, 15, "D4OZEZEVI", FAMILY_T4PLUS, nullptr},
    {108, BYTE33_ANY, 16, "T4IPREMAP", FAMILY_T4PLUS, nullptr},
    {112, BYTE33_ANY, 17, "T6", FAMILY_T6, nullptr},
    {113, BYTE33_ANY, 18, "R6UVE", FAMILY_T6, nullptr},
    {114, BYTE33_ANY, 19, "T6CA", FAMILY_T6, nullptr},
    {115, BYTE33_ANY, 20, "R6IDERO", FAMILY_T6, nullptr},
    {120, BYTE33_ANY, 21, "Z6IRODAZU", FAMILY_T6, nullptr},
    {121, BYTE33_ANY, 22, "Z6ARUVAVE2", FAMILY_T6, nullptr},
    {122, BYTE33_ANY, 23, "Z6UDOVORADUZ", FAMILY_T6, nullptr},
    {116, BYTE33_ANY, 24, "T6FK", FAMILY_T6, nullptr},
    {117, BYTE33_ANY, 25, "D6ODURO", FAMILY_T6, nullptr},
    {128, BYTE33_ANY, 26, "T6V", FAMILY_T6V, nullptr},
    {130, BYTE33_ANY, 27, "T6VCA", FAMILY_T6V, nullptr},
    {119, BYTE33_ANY, 28, "T6J", FAMILY_T6, nullptr},
    {144, BYTE33_ANY, 29, "T8N", FAMILY_TJ8, nullptr},
    {0x0001, BYTE33_ANY, 30, "T8", FAMILY_T8, make<T8>},
    {0x0101, BYTE33_ANY, 31, "T8CA", FAMILY_T8, make<T8CA>},
    {0x0002, BYTE33_ANY, 32, "T8S2", FAMILY_T8, make<T8S2>},
    {0x0202, BYTE33_ANY, 33, "T8D", FAMILY_T8, make<T8D>},
    {0x0402, BYTE33_ANY, 34, "T8E", FAMILY_T8, make<T8E>},
    {0x0602, BYTE33_ANY, 35, "T8R", FAMILY_T8, make<T8R>},
    {0x0812, BYTE33_ANY, 36, "T8M", FAMILY_T8, make<T8M>},
    {0x0912, BYTE33_ANY, 37, "T8MCA", FAMILY_T8, make<T8MCA>},
    {0x0102, BYTE33_ANY, 38, "T8S2CA", FAMILY_T8, make<T8S2CA>},
    {0x0011, BYTE33_ANY, 39, "T8V", FAMILY_T8, make<T8V>},
    {0x0111, BYTE33_ANY, 40, "T8VCA", FAMILY_T8, make<T8VCA>},
    {0x0012, BYTE33_ANY, 41, "T8VS2", FAMILY_T8, make<T8VS2>},
    {0x0112, BYTE33_ANY, 42, "T8VS2CA", FAMILY_T8, make<T8VS2CA>},
};

const int ReceiverFactory::kModelCount = sizeof kModels / sizeof kModels[0];

const ReceiverFactory::Model* ReceiverFactory::lookup(uint16_t code, uint8_t byte33)
{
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

int ReceiverFactory::statusLength(Family family)
{
    switch (family) {
    case FAMILY_T8: return 94;
    case FAMILY_T6: return 424;
    case FAMILY_T4PLUS: return 426;
    case FAMILY_TJ8: return 130;
    case FAMILY_T6V: return 136;
    case FAMILY_T4J: return 180;
    case FAMILY_LEGACY: return MIN_STATUS_LENGTH;
    }
    return MAX_DATAGRAM;
}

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
    if (datagram == nullptr || length < 34)
        return nullptr;
    const uint16_t code = isStatus ? datagram[32] : getU16be(datagram + 2);
    const Model* model = lookup(code, datagram[33]);
    if (model == nullptr || model->make == nullptr || length < minimumLength(*model, isStatus))
        return nullptr;

    unsigned char copy[MAX_DATAGRAM] = {};
    std::memcpy(copy, datagram, static_cast<size_t>(length < MAX_DATAGRAM ? length : MAX_DATAGRAM));
    Receiver* receiver = model->make(copy);

    if (!address.empty())
        receiver->setCurrentParameter(RECEIVER_IP, address);
    char number[12];
    if (port == 0 || !receiver->setCurrentParameter(BROADCAST_STATUS_PORT, itoa(port, number, 10)))
        receiver->setRemote();
    return receiver;
}

std::string ReceiverFactory::MACText(const unsigned char* six)
{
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
    std::string text = MACText(reply + 20);
    return hasMakerPrefix(text) ? text : "";
}
