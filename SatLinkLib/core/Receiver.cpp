/*
 * Keeps the parameter store that every receiver model shares: the attribute word of each parameter
 * code decides whether a current value, a pending value and a modified flag exist for it. A model
 * fills the words through declareAttributeWords, and the base initAttributes then builds the value
 * objects, so the words must be in place before anything is read or written. getParameter reads,
 * falling back to a freshly reset empty value. setParameter writes pending values and flags them,
 * and cancel and cancelParameter copy current values back over pending ones. Enum conversion goes
 * through the value-text functions, and the family operations at the end are defaults a subclass
 * replaces.
 */
#include "core/Receiver.h"

#include "core/ValueTexts.h"
#include "core/itoa.h"

namespace {

// Gives an enumerated value object when the word has PARAM_ENUMERATED and a plain one otherwise;
// the unique_ptr hands ownership to the slot it is stored in.
std::unique_ptr<ParameterValue> makeValue(ReceiverParameter p, uint16_t word)
{
    if (word & PARAM_ENUMERATED)
        return std::unique_ptr<ParameterValue>(new EnumeratedReceiverParameter(p));
    return std::unique_ptr<ParameterValue>(new ParameterValue());
}

}  // namespace

Receiver::Receiver() = default;

Receiver::~Receiver() = default;

// Every caller gets this same object, so a pointer kept from an earlier call is reset again by the
// next call.
ParameterValue* Receiver::emptyValue()
{
    // Nothing a caller wrote into it survives to the next read.
    m_emptyValue.initAttributes();
    return &m_emptyValue;
}

// Assigning into a slot destroys the object it held, so calling this again invalidates value
// pointers handed out earlier. Codes without PARAM_EXISTS are skipped and keep whatever objects
// they already had.
void Receiver::initAttributes()
{
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const ReceiverParameter p = static_cast<ReceiverParameter>(code);
        const uint16_t word = m_attributes[code];
        if (!(word & PARAM_EXISTS))
            continue;
        // A word with EXISTS and WRITEABLE but no READABLE still gets both objects, yet
        // getParameter answers it with the empty value.
        if (word & (PARAM_READABLE | PARAM_WRITEABLE))
            m_currentValues[code] = makeValue(p, word);
        if (word & PARAM_WRITEABLE) {
            m_pendingValues[code] = makeValue(p, word);
            m_modified[code] = false;
        }
    }
}

void Receiver::declareAttributeWords(const ParameterWord* words, size_t count)
{
    // Every word is cleared first, so a code missing from the list reads as absent. Codes outside
    // the vocabulary are dropped, and a code listed twice keeps its later word.
    for (uint16_t& word : m_attributes)
        word = 0;
    for (size_t i = 0; i < count; ++i) {
        if (isParameterCode(words[i].parameter))
            m_attributes[words[i].parameter] = words[i].word;
    }
    // The qualified call skips virtual dispatch; a model's initAttributes calls this function, so
    // a virtual call would recurse back into it.
    Receiver::initAttributes();
}

// attributeWord gives 0 for a code outside the vocabulary, so each of these tests answers false
// there.
bool Receiver::hasParameter(ReceiverParameter p) const { return attributeWord(p) & PARAM_EXISTS; }
bool Receiver::parameterReadable(ReceiverParameter p) const { return attributeWord(p) & PARAM_READABLE; }
bool Receiver::parameterWriteable(ReceiverParameter p) const { return attributeWord(p) & PARAM_WRITEABLE; }
bool Receiver::parameterIsIndexed(ReceiverParameter p) const { return attributeWord(p) & PARAM_INDEXED; }
bool Receiver::parameterIsIdentifier(ReceiverParameter p) const { return attributeWord(p) & PARAM_IDENTIFIER; }
bool Receiver::parameterIsDefinition(ReceiverParameter p) const { return attributeWord(p) & PARAM_DEFINITION; }
bool Receiver::parameterIsStatus(ReceiverParameter p) const { return attributeWord(p) & PARAM_STATUS; }
bool Receiver::parameterIsConfig(ReceiverParameter p) const { return attributeWord(p) & PARAM_CONFIG; }
bool Receiver::parameterIsEnumerated(ReceiverParameter p) const { return attributeWord(p) & PARAM_ENUMERATED; }

ParameterValue* Receiver::getParameter(ReceiverParameter p, ParameterSet set)
{
    const uint16_t word = attributeWord(p);
    if (!(word & PARAM_EXISTS) || !(word & PARAM_READABLE))
        return emptyValue();
    // The count is recomputed on every read, so it follows the table entries of the set being
    // asked for.
    if (p == PID_COUNT || p == VPROGRAM_COUNT)
        countParameter(p, set);
    // p is a valid index here because attributeWord returned a nonzero word. A pending value that
    // is no longer set, for example after cancel with no current value, makes a PENDING_PARAMETERS
    // read fall through to the current value.
    ParameterValue* pending = m_pendingValues[p].get();
    if ((word & PARAM_WRITEABLE) && set == PENDING_PARAMETERS && pending != nullptr && pending->isSet())
        return pending;
    ParameterValue* current = m_currentValues[p].get();
    return current != nullptr ? current : emptyValue();
}

// Counts the entries whose short value differs from the table's free marker, over as many entries
// as the list-size parameter's current value gives. For example, with a size of 4 and PID entries
// 100, 8191, 200 and 8191, used is 2 and the count becomes "2".
void Receiver::countParameter(ReceiverParameter p, ParameterSet set)
{
    ReceiverParameter size;
    ReceiverParameter table;
    int16_t freeValue;
    if (p == VPROGRAM_COUNT) {
        size = SIZE_VPROGRAM_LIST;
        // The program table is counted by VPROGRAM_TYPE when the model has it, else by
        // VPROGRAM_NUMBER.
        table = hasParameter(VPROGRAM_TYPE) ? VPROGRAM_TYPE : VPROGRAM_NUMBER;
        freeValue = 0;
    } else if (p == PID_COUNT) {
        size = SIZE_PID_LIST;
        table = PID;
        freeValue = 8191;
    } else {
        return;
    }
    ParameterValue* count = m_currentValues[p].get();
    if (count == nullptr)
        return;
    const ParameterValue* sizeValue = m_currentValues[size].get();
    // A model without the size value counts zero entries, so the count becomes "0".
    const int entries = sizeValue != nullptr ? sizeValue->asShort() : 0;
    int used = 0;
    for (int i = 0; i < entries; ++i) {
        const ParameterValue* entry = getIndexedParameter(table, i, set);
        if (entry != nullptr && entry->asShort() != freeValue)
            ++used;
    }
    // The count always lands in the current value, even for the pending set, and no modified flag
    // changes.
    count->setM_value(decimalText(used));
}

// The text is stored without any check, and the flag is set even when it equals the current value.
bool Receiver::setParameter(ReceiverParameter p, const std::string& text)
{
    const uint16_t word = attributeWord(p);
    if (!(word & PARAM_EXISTS) || !(word & PARAM_WRITEABLE) || !m_pendingValues[p])
        return false;
    m_pendingValues[p]->setM_value(text);
    m_modified[p] = true;
    return true;
}

// Needs only PARAM_EXISTS, not READABLE or WRITEABLE, which lets the factory seed the address and
// port of a new receiver.
bool Receiver::setCurrentParameter(ReceiverParameter p, const std::string& text, int /*index*/)
{
    if (!hasParameter(p) || !m_currentValues[p])
        return false;
    m_currentValues[p]->setM_value(text);
    return true;
}

void Receiver::cancel()
{
    for (int code = 0; code < MAX_RECEIVER_PARAM; ++code) {
        const uint16_t word = m_attributes[code];
        if (!(word & PARAM_EXISTS) || !(word & PARAM_WRITEABLE))
            continue;
        ParameterValue* pending = m_pendingValues[code].get();
        const ParameterValue* current = m_currentValues[code].get();
        if (pending != nullptr) {
            // A pending value with no set current value to return to is marked unset, so reads
            // fall back to the current value.
            if (current != nullptr && current->isSet())
                pending->setM_value(current->getM_value());
            else
                pending->setM_isSet(false);
        }
        // The modified flag clears even for a parameter with no pending object.
        m_modified[code] = false;
    }
    cancelIndexedParameters();
}

// Unlike cancel, this copies the current text even when the current value is unset, and it leaves
// the tables alone.
bool Receiver::cancelParameter(ReceiverParameter p)
{
    const uint16_t word = attributeWord(p);
    if (!(word & PARAM_EXISTS) || !(word & PARAM_WRITEABLE) || !m_pendingValues[p] || !m_currentValues[p])
        return false;
    m_pendingValues[p]->setM_value(m_currentValues[p]->getM_value());
    m_modified[p] = false;
    return true;
}

bool Receiver::matches(ReceiverParameter p, const std::string& text, ParameterSet set)
{
    if (!hasParameter(p))
        return false;
    // No fallback: an unset pending value is compared as it is, unlike in getParameter.
    const ParameterValue* value =
        set == PENDING_PARAMETERS ? m_pendingValues[p].get() : m_currentValues[p].get();
    return value != nullptr && text == value->asString();
}

std::string Receiver::enumToString(ReceiverParameter p, int value)
{
    if (p == ALL_PARAMETERS)
        return parameterName(value);
    if (!hasParameter(p))
        return std::string();
    // A voltage value of 0 takes its high-voltage text only while the current HI_VOLTAGE_SWITCH
    // flag is on.
    const bool highVoltage = p == POLARITY_SWITCHING_VOLTAGE && value == 0 && hasParameter(HI_VOLTAGE_SWITCH) &&
                             getParameter(HI_VOLTAGE_SWITCH, CURRENT_PARAMETERS)->asFlag();
    return valueText(p, value, highVoltage);
}

int Receiver::stringToEnum(ReceiverParameter p, const std::string& text)
{
    if (p == ALL_PARAMETERS)
        return parameterCode(text);
    if (!hasParameter(p))
        return -1;
    return valueCode(p, text);
}

// Operations a family may replace; the base answers as a model without them.
bool Receiver::login(const std::string& /*password*/) { return true; }

// Defaults for a model without these exchanges: false, or 0 from pollStatus, meaning no packet was
// accepted.
bool Receiver::factoryReset() { return false; }

bool Receiver::readStreamInfo() { return false; }

bool Receiver::readProgramNames() { return false; }

int Receiver::pollStatus(unsigned char* /*buffer*/, int /*ms*/) { return 0; }

bool Receiver::getCAMProductInfo() { return false; }

bool Receiver::getMMIMenu() { return false; }

bool Receiver::closeMMI() { return false; }

bool Receiver::getMMIMessage() { return false; }

bool Receiver::sendMMIMenuOption(int) { return false; }

bool Receiver::sendMMIListOption(int) { return false; }

bool Receiver::sendMMICancel() { return false; }

bool Receiver::sendMMIAnswer(const std::string&) { return false; }
