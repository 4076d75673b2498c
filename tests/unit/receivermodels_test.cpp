// Every model the factory can make, one case per row of its device-code
// table whose family is built: the datagram a receiver of that model sends
// (a discovery reply for the T8 family, a status packet for the others)
// makes an object of the row's class with the row's DEVICE_TYPE, the
// receiver's MAC address and the identity every command relies on.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Receiver.h"
#include "IdentityDatagram.h"
#include "core/ReceiverFactory.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kMac[6] = {0x02, 0x48, 0x17, 0x31, 0x32, 0x33};

struct Row {
    const ReceiverFactory::Model* model;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.model->className << " (" << r.model->code << ")"; }

std::vector<Row> buildableRows()
{
    std::vector<Row> rows;
    for (int i = 0; i < ReceiverFactory::kModelCount; ++i) {
        if (ReceiverFactory::buildable(ReceiverFactory::kModels[i]))
            rows.push_back({&ReceiverFactory::kModels[i]});
    }
    return rows;
}

std::string className(const Receiver& r)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(r).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name != nullptr ? name : "?";
    std::free(name);
    return text;
}

class ReceiverModels : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(ReceiverModels, TheFactoryMakesTheRowsClassWithItsIdentity)
{
    const ReceiverFactory::Model& m = *GetParam().model;
    bool isStatus = false;
    const Bytes d = identityDatagram(m, kMac, isStatus);
    ReceiverFactory factory;
    std::unique_ptr<Receiver> r(factory.Create(d.data(), static_cast<int>(d.size()), "127.0.0.9", 0, isStatus));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(className(*r), m.className);
    EXPECT_TRUE(r->isRemote());
    EXPECT_EQ(r->getParameter(DEVICE_TYPE, CURRENT_PARAMETERS)->getM_value(), std::to_string(m.deviceType));
    EXPECT_EQ(r->getParameter(RECEIVER_MAC, CURRENT_PARAMETERS)->asString(), "02-48-17-31-32-33");
    EXPECT_EQ(r->getParameter(RECEIVER_IP, CURRENT_PARAMETERS)->asString(), "127.0.0.9");
    for (ReceiverParameter p : {DEVICE_TYPE, RECEIVER_MAC, RECEIVER_IP}) {
        EXPECT_TRUE(r->hasParameter(p)) << parameterName(p);
        EXPECT_TRUE(r->parameterReadable(p)) << parameterName(p);
    }
    // Every declared readable parameter hands out a value object of its own.
    for (int code = 1; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        if (r->hasParameter(p) && r->parameterReadable(p) && !r->parameterIsIndexed(p)) {
            EXPECT_NE(r->getParameter(p, CURRENT_PARAMETERS), r->getParameter(ALL_PARAMETERS, CURRENT_PARAMETERS))
                << parameterName(p);
        }
    }

    // One byte short of the layout its code names: no receiver.
    EXPECT_EQ(factory.Create(d.data(), static_cast<int>(d.size()) - 1, "127.0.0.9", 0, isStatus), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buildable, ReceiverModels, ::testing::ValuesIn(buildableRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.model->className) + "_" +
                                    std::to_string(info.param.model->code);
                         });
