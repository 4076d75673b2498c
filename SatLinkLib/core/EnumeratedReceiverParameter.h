// A value whose number stands for one of the fixed meanings of its parameter:
// asString() renders the code as that parameter's value text, with no
// receiver at hand.
#ifndef SATLINK_CORE_ENUMERATEDRECEIVERPARAMETER_H
#define SATLINK_CORE_ENUMERATEDRECEIVERPARAMETER_H

#include <string>

#include "core/ParameterValue.h"
#include "core/ReceiverParameter.h"

class EnumeratedReceiverParameter : public ParameterValue {
public:
    EnumeratedReceiverParameter() = default;
    explicit EnumeratedReceiverParameter(ReceiverParameter p) : m_enumType(p) {}
    // Set, tagged DATA_TYPE_SHORT.
    EnumeratedReceiverParameter(ReceiverParameter p, const std::string& text);
    ~EnumeratedReceiverParameter() override;

    // The value text of asShort() for m_enumType; "" for a parameter without
    // value texts (ALL_PARAMETERS included).
    std::string asString() const override;

    void setEnumType(ReceiverParameter p) { m_enumType = p; }
    ReceiverParameter getEnumType() const { return m_enumType; }

protected:
    ReceiverParameter m_enumType = ALL_PARAMETERS;
};

#endif
