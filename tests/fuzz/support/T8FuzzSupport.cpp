/*
 * Builds the shared T8 receivers once per process and holds the non-template checks that the T8
 * targets call.
 */
#include "T8FuzzSupport.h"

#include "FuzzSupport.h"
#include "T8TestModels.h"
#include "core/ReceiverFactory.h"

const std::vector<std::unique_ptr<Receiver>>& t8ModelReceivers()
{
    static std::vector<std::unique_ptr<Receiver>> receivers;
    // The vector is filled on the first call. A receiver that cannot be made ends the run, so
    // later callers see one receiver per buildable T8 model.
    if (receivers.empty()) {
        for (int i = 0; i < ReceiverFactory::kModelCount; ++i) {
            const ReceiverFactory::Model& model = ReceiverFactory::kModels[i];
            if (model.family != FAMILY_T8 || !ReceiverFactory::buildable(model))
                continue;
            receivers.push_back(makeT8Model(model.code));
            FUZZ_CHECK(receivers.back() != nullptr);
        }
    }
    return receivers;
}

void checkValueTexts(const ValueTexts& texts, const Receiver& rx, int rows, int entries, size_t maxText)
{
    for (const ValueText& t : texts) {
        FUZZ_CHECK(t.text.size() <= maxText);
        if (t.index < 0) {
            // A negative index marks a single value, which must be exactly -1/-1; any other
            // negative index fails.
            FUZZ_CHECK(t.index == -1 && t.subIndex == -1);
            FUZZ_CHECK(rx.hasParameter(t.parameter));
            continue;
        }
        FUZZ_CHECK(t.index < rows);
        FUZZ_CHECK(t.subIndex >= -1 && t.subIndex < entries);
    }
}

bool t8ReplyShape(const FuzzBytes& reply, int length, uint8_t group, uint8_t number, bool orLonger)
{
    const bool sized = orLonger ? reply.length() >= length : reply.length() == length;
    // The length test comes first, so a `length` below 2 with a short reply never reads bytes 0
    // and 1.
    return sized && reply.length() >= 2 && reply.data()[0] == group && reply.data()[1] == number;
}
