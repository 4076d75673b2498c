#include "core/MMIMessage.h"

#include "core/ByteOrder.h"

MMIMessage::MMIMessage(const unsigned char* data, int length)
    : m_data(data), m_size(data != nullptr && length > 0 ? length : 0)
{
    reset();
}

MMIMessage::~MMIMessage() = default;

void MMIMessage::reset()
{
    m_type = 0;
    m_length = 0;
    m_position = 0;
    m_itemCount = 255;
    m_itemsParsed = 0;
    m_title.clear();
    m_subtitle.clear();
    m_bottom.clear();
    m_items.clear();
    m_blind = false;
    m_answerLength = 255;
    m_question.clear();
}

std::string MMIMessage::item(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= m_items.size())
        return std::string();
    return m_items[static_cast<size_t>(i)];
}

// Tag: 3 bytes, big-endian, read as one 24-bit number.
int MMIMessage::parseTag()
{
    if (m_size - m_position < 3)
        return -1;
    const unsigned char* p = m_data + m_position;
    m_position += 3;
    return (static_cast<int>(p[0]) << 16) | getU16be(p + 1);
}

// Length field, directly behind a tag:
//   first byte b < 0x80   length b                            1 byte
//   0x81                  length = next byte                  2 bytes
//   0x82                  length = next 2 bytes, big-endian   3 bytes
// Any other first byte (0x80, 0x83 and above) is refused: no object that
// fits in a reply needs more than two length bytes.
int MMIMessage::parseLength()
{
    if (m_position >= m_size)
        return -1;
    const unsigned char* p = m_data + m_position;
    const int available = m_size - m_position;
    if (p[0] < 0x80) {
        m_position += 1;
        return p[0];
    }
    if (p[0] == 0x81 && available >= 2) {
        m_position += 2;
        return p[1];
    }
    if (p[0] == 0x82 && available >= 3) {
        m_position += 3;
        return getU16be(p + 1);
    }
    return -1;
}

void MMIMessage::copyText(std::string* text, int n) const
{
    const unsigned char* p = m_data + m_position;
    const int limit = n < kMaxTextLength ? n : kMaxTextLength;
    int end = 0;
    while (end < limit && p[end] != 0)
        ++end;
    text->assign(reinterpret_cast<const char*>(p), static_cast<size_t>(end));
}

// Text object:
//   offset 0   3 bytes   tag 0x9F8803 (text_last)
//   offset 3   1-3 bytes length field, n
//   then       n bytes   text; stored up to its first zero byte and at most
//                        kMaxTextLength bytes, reading goes on behind all n
// Fails, storing nothing, for another tag or when the n bytes do not all lie
// within the given bytes.
bool MMIMessage::parseText(std::string* text)
{
    if (parseTag() != kTagText)
        return false;
    const int n = parseLength();
    if (n < 0 || n > m_size - m_position)
        return false;
    copyText(text, n);
    m_position += n;
    return true;
}

// MMI object:
//   offset 0   3 bytes   tag: 0x9F8807 enquiry, 0x9F8809 menu, 0x9F880C list
//   offset 3   1-3 bytes length field, L; an enquiry's L bytes must lie
//                        within the given bytes, a menu's or list's L is
//                        not used
// Enquiry body (offsets behind the length field):
//   0          1 byte    bit 0: blind answer; bits 1-7 ignored
//   1          1 byte    expected answer length, 0-255
//   2          L-2 bytes question text, up to its first zero byte
// Menu and list body:
//   0          1 byte    choice count, 0-255
//   1          ...       text objects: title, subtitle, bottom text, then
//                        one per choice, read while they lie within the
//                        given bytes
// The texts are read for as long as they lie within the given bytes, whatever
// L says. A title, subtitle or bottom text that is no complete text object
// fails the parse; the first choice that is none ends the choices. At most
// kMaxItems choices are kept; itemCount() is the number kept.
bool MMIMessage::parse()
{
    reset();
    const int tag = parseTag();
    if (tag < 0)
        return false;
    m_type = tag;
    const int length = parseLength();
    if (length < 0)
        return false;
    m_length = length;
    if (m_type != kTagEnquiry && m_type != kTagMenu && m_type != kTagList)
        return false;

    if (m_type == kTagEnquiry) {
        if (m_length < 2 || m_length > m_size - m_position)
            return false;
        m_blind = (m_data[m_position] & 0x01) != 0;
        m_answerLength = m_data[m_position + 1];
        m_position += 2;
        copyText(&m_question, m_length - 2);
        m_position += m_length - 2;
        return true;
    }

    if (m_position >= m_size)
        return false;
    m_itemCount = m_data[m_position];
    m_position += 1;
    if (!parseText(&m_title) || !parseText(&m_subtitle) || !parseText(&m_bottom))
        return false;

    std::string text;
    while (m_itemsParsed < m_itemCount && m_itemsParsed < kMaxItems) {
        if (!parseText(&text))
            break;
        m_items.push_back(text);
        ++m_itemsParsed;
    }
    m_itemCount = m_itemsParsed;
    return true;
}
