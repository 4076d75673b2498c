// Receiver configuration files: a file holding the input, loaded into a fresh
// receiver of every T8 model (with the network section for every other
// model), and the value checks every attribute of a file passes.
//
// The file is an in-memory file (memfd) named by its /proc/self/fd path, so
// nothing is written to disk.
//
// Checks: the result is one of the load codes; a failed load leaves nothing
// pending (every single value and table entry reads as the current one); a
// load without the network section never changes the receiver's address,
// mask, gateway or command port, and one with it leaves them "0" (cleared) or
// in canonical form; a value that passes its check is stored in its canonical
// form.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "T8TestModels.h"
#include "core/Receiver.h"
#include "core/ReceiverFactory.h"
#include "xml/ConfigFileResult.h"
#include "xml/ConfigValues.h"

namespace {

const ReceiverParameter kNetwork[] = {RECEIVER_IP, SUBNET_MASK, DEFAULT_GATEWAY_IP, COMMAND_PORT};
const int kEntriesChecked = 32;

// The path of an in-memory file that holds `data`.
std::string fileOf(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("rxmt-config", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    FUZZ_CHECK(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    return "/proc/self/fd/" + std::to_string(fd);
}

std::string text(Receiver& rx, ReceiverParameter p, ParameterSet set)
{
    return rx.getParameter(p, set)->asString();
}

void checkNothingPending(Receiver& rx)
{
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        if (!rx.hasParameter(p))
            continue;
        FUZZ_CHECK(text(rx, p, PENDING_PARAMETERS) == text(rx, p, CURRENT_PARAMETERS));
        if (!rx.parameterIsIndexed(p))
            continue;
        for (int i = 0; i < kEntriesChecked; ++i) {
            FUZZ_CHECK(rx.getIndexedParameter(p, i, PENDING_PARAMETERS)->asString() ==
                       rx.getIndexedParameter(p, i, CURRENT_PARAMETERS)->asString());
        }
    }
}

void load(uint16_t code, const std::string& path, bool withNetwork)
{
    std::unique_ptr<Receiver> rx = makeT8Model(code);
    FUZZ_CHECK(rx != nullptr);
    std::string before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = text(*rx, kNetwork[i], PENDING_PARAMETERS);

    const int result = rx->loadConfigFromXML(path, withNetwork);
    switch (result) {
    case CONFIG_LOADED:
        break;
    case CONFIG_CANNOT_LOAD:
    case CONFIG_NOT_A_CONFIG:
    case CONFIG_OTHER_FAMILY:
    case CONFIG_NO_CONTENT:
    case CONFIG_NO_SATELLITE:
    case CONFIG_NO_LNB:
    case CONFIG_NO_LNB_SPEC:
    case CONFIG_NO_LNB_CONTROL:
    case CONFIG_NO_SIGNAL:
    case CONFIG_NO_NETWORK:
    case CONFIG_BAD_VALUE:
    case CONFIG_NO_TRANSPORT_STREAM:
        checkNothingPending(*rx);
        return;
    default:
        FUZZ_CHECK(!"a load code");
    }

    for (int i = 0; i < 4; ++i) {
        const std::string now = text(*rx, kNetwork[i], PENDING_PARAMETERS);
        if (!withNetwork)
            FUZZ_CHECK(now == before[i]);
        else if (kNetwork[i] == COMMAND_PORT)
            FUZZ_CHECK(now == "0" || (decimalText(now) && now[0] != '0' && std::atol(now.c_str()) <= 65535));
        else
            FUZZ_CHECK(now == "0" || canonicalAddressText(now) == now);
    }
}

// The device codes of the T8 models whose parameters are not all parameters of
// another model: together they read every section a file can have. (Each load
// reads the file into a buffer of the size cap, so loading into every model
// would make the target slow.)
const std::vector<uint16_t>& widestModels()
{
    static std::vector<uint16_t> codes;
    if (!codes.empty())
        return codes;
    std::vector<uint16_t> t8;
    std::vector<std::unique_ptr<Receiver>> all;
    for (int i = 0; i < ReceiverFactory::kModelCount; ++i) {
        const ReceiverFactory::Model& model = ReceiverFactory::kModels[i];
        if (model.family == FAMILY_T8 && ReceiverFactory::buildable(model)) {
            t8.push_back(model.code);
            all.push_back(makeT8Model(model.code));
        }
    }
    auto within = [](Receiver& a, Receiver& b) {
        for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
            if (a.hasParameter(static_cast<ReceiverParameter>(code)) &&
                !b.hasParameter(static_cast<ReceiverParameter>(code)))
                return false;
        }
        return true;
    };
    for (size_t i = 0; i < all.size(); ++i) {
        bool covered = false;
        for (size_t j = 0; j < all.size() && !covered; ++j) {
            // Of two models with the same parameters the first one stays.
            covered = j != i && within(*all[i], *all[j]) && (!within(*all[j], *all[i]) || j < i);
        }
        if (!covered)
            codes.push_back(t8[i]);
    }
    return codes;
}

// The text as each kind of value: what passes is stored canonically.
void checkValues(const std::string& value)
{
    std::string stored = "unchanged";
    const bool address = checkValue(ValueKind::Address, value, stored);
    if (address)
        FUZZ_CHECK(dottedAddress(stored) && canonicalAddressText(stored) == stored);
    else
        FUZZ_CHECK(stored == "unchanged");
    const struct {
        ValueKind kind;
        long low;
        long high;
    } integers[] = {{ValueKind::Port, 0, 65535},       {ValueKind::CommandPort, 1, 65535},
                    {ValueKind::Pid, 0, 8191},         {ValueKind::Unsigned16, 0, 65535},
                    {ValueKind::Byte, 0, 255},         {ValueKind::GoldCode, 0, 262141}};
    for (const auto& kind : integers) {
        stored = "unchanged";
        if (!checkValue(kind.kind, value, stored)) {
            FUZZ_CHECK(stored == "unchanged");
            continue;
        }
        FUZZ_CHECK(decimalText(stored) && stored[0] != '-' && (stored == "0" || stored[0] != '0'));
        FUZZ_CHECK(stored.size() <= 6 && std::atol(stored.c_str()) >= kind.low &&
                   std::atol(stored.c_str()) <= kind.high);
    }
    // Numbers, and numbers with the range of their setting: stored as given.
    const struct {
        ValueKind kind;
        double low;
        double high;
    } numbers[] = {{ValueKind::Number, 0.0, HUGE_VAL},
                   {ValueKind::LBandFrequency, 950.0, 2150.0},
                   {ValueKind::LoFrequency, 0.0, 32767.0}};
    for (const auto& kind : numbers) {
        stored = "unchanged";
        if (checkValue(kind.kind, value, stored)) {
            FUZZ_CHECK(stored == value);
            const double number = std::strtod(stored.c_str(), nullptr);
            FUZZ_CHECK(std::isfinite(number) && number >= kind.low && number <= kind.high);
        } else {
            FUZZ_CHECK(stored == "unchanged");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fileOf(data, size);
    bool withNetwork = true;
    for (uint16_t code : widestModels()) {
        load(code, path, withNetwork);
        withNetwork = !withNetwork;
    }
    checkValues(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
