// A receiver model for tests: its attribute words are set by the test, its
// indexed tables are one-level tables of the core's table store, every family
// operation answers trivially, and the status decoder returns texts the test
// hands it.
#ifndef RXMT_TESTS_TESTRECEIVER_H
#define RXMT_TESTS_TESTRECEIVER_H

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Receiver.h"

class TestReceiver : public Receiver {
public:
    using Word = std::pair<ReceiverParameter, uint16_t>;

    TestReceiver() = default;
    // Declares the given attribute words and creates the value objects.
    explicit TestReceiver(const std::vector<Word>& words);

    // Sets attribute words (others keep theirs) and runs initAttributes again,
    // which makes every value object anew (unset).
    void declare(const std::vector<Word>& words);
    // Makes an indexed table of `size` entries whose current values are
    // `current` (missing ones unset). Pending entries start unset.
    // `freeValue` is what clearIndexedParameters writes.
    void addTable(ReceiverParameter p, int size, const std::vector<std::string>& current = {},
                  const std::string& freeValue = "0");

    bool modified(ReceiverParameter p) const { return isParameterCode(p) && m_modified[p]; }
    const ParameterValue* emptyValueObject() const { return &m_emptyValue; }
    unsigned char* statusPacket() { return m_statusPacket; }
    int cancelIndexedCalls() const { return m_cancelIndexedCalls; }

    // What dynamicParamFromStatus answers: by parameter, for index 0, and for
    // indexed calls by (parameter, index). Missing ones give "".
    std::map<ReceiverParameter, std::string> statusTexts;
    std::map<std::pair<ReceiverParameter, int>, std::string> indexedStatusTexts;
    // What checkStatusPacket answers.
    bool acceptPackets = false;
    int configPorts = 0;

    // Receiver
    bool connected(int) override { return false; }
    bool apply(ReceiverParameter) override { return false; }
    void clear(bool withNetwork) override;
    bool reset() override { return false; }
    bool readCurrentSettings() override { return false; }
    bool changePassword(const char*, const unsigned char*) override { return false; }
    void initAttributes() override { Receiver::initAttributes(); }
    void setFixedParameters(const unsigned char*) override {}
    void cancelIndexedParameters() override;
    bool checkStatusPacket(const std::string&, const unsigned char*, int) override { return acceptPackets; }
    std::string fixedParamFromStatus(ReceiverParameter, const unsigned char*) override { return std::string(); }
    std::string dynamicParamFromStatus(ReceiverParameter p, const unsigned char* packet, int index) override;
    int numConfigPorts() override { return configPorts; }
    uint16_t configPort(int, ParameterSet) override { return 0; }

protected:
    // A text that lives as long as the receiver (the clear texts of tables).
    const char* keep(const std::string& text);

private:
    std::deque<std::string> m_texts;
    int m_cancelIndexedCalls = 0;
};

#endif
