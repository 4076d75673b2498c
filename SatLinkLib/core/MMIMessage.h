// One man-machine-interface object of a CAM (EN 50221 high-level MMI), as a
// receiver with a Common Interface slot relays it: a menu, a list or an
// enquiry, parsed from a run of bytes into its texts and settings.
//
// The bytes belong to the caller and are read only by parse(); the accessors
// use the copies parse() made. Parsing never reads at or beyond the given
// length. Texts are kept as the CAM sent them (no character-table
// conversion, control characters included): whoever prints them sanitises.
#ifndef SATLINK_CORE_MMIMESSAGE_H
#define SATLINK_CORE_MMIMESSAGE_H

#include <cstdint>
#include <string>
#include <vector>

class MMIMessage
{
public:
    // Object tags (24 bits, big-endian on the wire).
    static constexpr int kTagText = 0x9F8803;     // text_last
    static constexpr int kTagEnquiry = 0x9F8807;  // enq
    static constexpr int kTagMenu = 0x9F8809;     // menu_last
    static constexpr int kTagList = 0x9F880C;     // list_last

    // A stored text keeps at most this many bytes (longer ones are cut).
    static constexpr int kMaxTextLength = 254;
    // At most this many menu or list choices are stored.
    static constexpr int kMaxItems = 254;

    // Keeps data and length; parses nothing. A negative length counts as 0.
    MMIMessage(const unsigned char* data, int length);
    ~MMIMessage();

    // Parses the object from its first byte. True for a well-formed menu,
    // list or enquiry; false otherwise. Read the accessors only after true.
    bool parse();

    int type() const { return m_type; }
    int itemCount() const { return m_itemCount; }
    std::string title() const { return m_title; }
    std::string subtitle() const { return m_subtitle; }
    std::string bottom() const { return m_bottom; }
    // Choice i (0 is the first); the empty text for i outside 0..itemCount()-1.
    std::string item(int i) const;
    bool blind() const { return m_blind; }
    int answerLength() const { return m_answerLength; }
    std::string question() const { return m_question; }

private:
    // Each step reads at m_position and advances it; none reads at or
    // beyond m_size.
    int parseTag();                  // the tag, or -1 when it does not fit
    int parseLength();               // the length, or -1 when malformed or cut
    bool parseText(std::string* text);
    // Copies up to n bytes at m_position, stopping at the first zero byte
    // and at kMaxTextLength; the caller has checked that n bytes are there.
    void copyText(std::string* text, int n) const;
    void reset();

    const unsigned char* m_data;  // first byte of the object; not owned
    int32_t m_size;               // bytes that may be read from m_data
    int32_t m_type;
    int32_t m_length;             // value of the object's length field
    int32_t m_position;           // index in m_data of the next byte to read
    int32_t m_itemCount;
    int32_t m_itemsParsed;
    std::string m_title;
    std::string m_subtitle;
    std::string m_bottom;
    std::vector<std::string> m_items;  // at most kMaxItems entries
    bool m_blind;
    int32_t m_answerLength;
    std::string m_question;
};

#endif
