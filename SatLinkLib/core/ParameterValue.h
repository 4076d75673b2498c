// One value of a receiver parameter, held as text exactly as it was decoded
// or typed, with a set flag. Numbers and flags are produced from the text on
// demand; an unset value converts to 0 or false but keeps its text.
#ifndef SATLINK_CORE_PARAMETERVALUE_H
#define SATLINK_CORE_PARAMETERVALUE_H

#include <cstdint>
#include <string>

#include "core/ReceiverParameter.h"

class ParameterValue {
public:
    ParameterValue();
    ParameterValue(DataType type, const std::string& text);
    // The copy is always a plain ParameterValue (text, tag and flag).
    ParameterValue(const ParameterValue& other) = default;
    ParameterValue& operator=(const ParameterValue& other) = default;
    virtual ~ParameterValue();

    // The text form. A plain value gives its text, set or not.
    virtual std::string asString() const;

    // Back to the fresh state: empty text, DATA_TYPE_NONE, not set.
    void initAttributes();

    void setM_value(const std::string& text);  // also marks the value set
    std::string getM_value() const { return m_value; }
    void setM_isSet(bool flag) { m_isSet = flag; }  // the text is kept
    bool isSet() const { return m_isSet; }
    void setM_dataType(DataType type) { m_dataType = type; }
    DataType getM_dataType() const { return m_dataType; }

    // Conversions; an unset value gives 0 / false. A text that holds "."
    // is read as asFloat() + 0.5 truncated toward zero for the three integer
    // forms. Reads saturate instead of overflowing.
    int16_t asShort() const;    // decimal integer cut to its low 16 bits
    int64_t asLong() const;
    uint64_t asUI64() const;    // a negative number gives 0
    double asFloat() const;     // read in single precision, widened
    bool asFlag() const;        // true for any number other than 0

protected:
    std::string m_value;
    DataType m_dataType = DATA_TYPE_NONE;
    bool m_isSet = false;
};

#endif
