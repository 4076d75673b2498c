#include "core/EnumeratedReceiverParameter.h"

#include "core/ValueTexts.h"

EnumeratedReceiverParameter::EnumeratedReceiverParameter(ReceiverParameter p, const std::string& text)
    : ParameterValue(DATA_TYPE_SHORT, text), m_enumType(p)
{
}

EnumeratedReceiverParameter::~EnumeratedReceiverParameter() = default;

std::string EnumeratedReceiverParameter::asString() const
{
    const int16_t code = asShort();
    // A CA system id is a 16-bit unsigned quantity; everything else takes the
    // code as a signed number. No receiver is at hand, so the polarity
    // voltage for 0 is the one without the high-voltage switch.
    if (m_enumType == CA_SYSTEM_ID)
        return valueText(m_enumType, static_cast<uint16_t>(code));
    return valueText(m_enumType, code);
}
