#include "xml/XmlFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <tinyxml.h>

#include "core/RegularFile.h"

namespace {

// Line ends as the parser's own file loading gives them: "\r\n" and a lone
// "\r" become "\n".
std::string normalizeLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The links a save follows to the file it replaces, at most.
constexpr int kMaxLinks = 40;

// The file a save of `fileName` replaces: symbolic links followed to their
// final target, a relative link read from the folder of the link. True when
// that target is missing (`exists` false) or a regular file (`exists` true,
// `info` its status); false for a device, FIFO, socket or directory, a loop
// of links, or a path that cannot be examined.
bool saveTarget(const std::string& fileName, std::string& target, struct stat& info, bool& exists)
{
    if (fileName.empty())
        return false;
    target = fileName;
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (::lstat(target.c_str(), &info) != 0) {
            exists = false;
            return errno == ENOENT;
        }
        if (S_ISREG(info.st_mode)) {
            exists = true;
            return true;
        }
        if (!S_ISLNK(info.st_mode))
            return false;
        std::vector<char> link(4096);
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            return false;
        const std::string to(link.data(), static_cast<size_t>(n));
        const size_t slash = target.rfind('/');
        target = to[0] == '/' || slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
    }
    return false;
}

// ---- Nesting measure ----

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isNameStart(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }
bool isNameChar(unsigned char c)
{
    return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

class NestingScanner {
public:
    NestingScanner(const std::string& text, int maxDepth) : m_text(text), m_max(maxDepth) {}

    bool run()
    {
        while (m_at < m_text.size()) {
            if (m_text[m_at] != '<') {
                ++m_at;
                continue;
            }
            if (!markup())
                return false;
        }
        return true;
    }

private:
    bool startsWith(const char* prefix, bool ignoreCase = false) const
    {
        size_t i = 0;
        for (; prefix[i] != '\0'; ++i) {
            if (m_at + i >= m_text.size())
                return false;
            unsigned char a = static_cast<unsigned char>(m_text[m_at + i]);
            unsigned char b = static_cast<unsigned char>(prefix[i]);
            if (ignoreCase) {
                a = static_cast<unsigned char>(std::tolower(a));
                b = static_cast<unsigned char>(std::tolower(b));
            }
            if (a != b)
                return false;
        }
        return true;
    }
    unsigned char current() const { return m_at < m_text.size() ? static_cast<unsigned char>(m_text[m_at]) : 0; }
    void skipSpace()
    {
        while (m_at < m_text.size() && isSpace(current()))
            ++m_at;
    }
    bool skipName()
    {
        if (!isNameStart(current()))
            return false;
        while (m_at < m_text.size() && isNameChar(current()))
            ++m_at;
        return true;
    }
    // Moves past the first `end` at or after the current place.
    bool skipPast(const char* end)
    {
        const size_t found = m_text.find(end, m_at);
        if (found == std::string::npos)
            return false;
        m_at = found + std::char_traits<char>::length(end);
        return true;
    }
    // name = "value" or name = 'value'.
    bool attribute()
    {
        if (!skipName())
            return false;
        skipSpace();
        if (current() != '=')
            return false;
        ++m_at;
        skipSpace();
        const unsigned char quote = current();
        if (quote != '"' && quote != '\'')
            return false;
        ++m_at;
        const char end[2] = {static_cast<char>(quote), '\0'};
        return skipPast(end);
    }
    // "<?xml" and its version, encoding and standalone attributes, to the
    // first ">" outside their values.
    bool declaration()
    {
        m_at += 5;
        for (;;) {
            if (m_at >= m_text.size())
                return false;
            if (current() == '>') {
                ++m_at;
                return true;
            }
            skipSpace();
            if (startsWith("version", true) || startsWith("encoding", true) || startsWith("standalone", true)) {
                if (!attribute())
                    return false;
            } else {
                while (m_at < m_text.size() && current() != '>' && !isSpace(current()))
                    ++m_at;
            }
        }
    }
    // Other "<?" and "<!" markup ends at its first ">"; a quote inside it
    // could be read differently, so it is refused.
    bool unknown()
    {
        const size_t end = m_text.find('>', m_at);
        if (end == std::string::npos)
            return false;
        if (m_text.find_first_of("\"'", m_at) < end)
            return false;
        m_at = end + 1;
        return true;
    }
    bool endTag()
    {
        m_at += 2;
        if (!skipName())
            return false;
        skipSpace();
        if (current() != '>' || m_depth == 0)
            return false;
        ++m_at;
        --m_depth;
        return true;
    }
    bool startTag()
    {
        ++m_at;
        skipName();
        for (;;) {
            skipSpace();
            if (m_at >= m_text.size())
                return false;
            if (current() == '/') {
                ++m_at;
                if (current() != '>')
                    return false;
                ++m_at;
                // An empty element is one level deeper than its parent too.
                return m_depth + 1 <= m_max;
            }
            if (current() == '>') {
                ++m_at;
                return ++m_depth <= m_max;
            }
            if (!attribute())
                return false;
        }
    }
    bool markup()
    {
        if (startsWith("<!--")) {
            m_at += 4;
            return skipPast("-->");
        }
        if (startsWith("<![CDATA[")) {
            m_at += 9;
            return skipPast("]]>");
        }
        if (startsWith("<?xml", true))
            return declaration();
        if (startsWith("<?") || startsWith("<!"))
            return unknown();
        if (startsWith("</"))
            return endTag();
        if (m_at + 1 < m_text.size() && isNameStart(static_cast<unsigned char>(m_text[m_at + 1])))
            return startTag();
        return false;
    }

    const std::string& m_text;
    const int m_max;
    size_t m_at = 0;
    int m_depth = 0;
};

// Length of the valid UTF-8 sequence at text[at], 0 when there is none (or
// it encodes U+FFFE or U+FFFF, which XML does not allow).
size_t utf8Length(const std::string& text, size_t at)
{
    auto byte = [&](size_t i) -> unsigned {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    auto continuation = [&](size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    const unsigned b0 = byte(0);
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned b1 = byte(1);
        if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F) || !continuation(1) || !continuation(2))
            return 0;
        if (b0 == 0xEF && b1 == 0xBF && (byte(2) == 0xBE || byte(2) == 0xBF))
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned b1 = byte(1);
        if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F) || !continuation(1) || !continuation(2) ||
            !continuation(3))
            return 0;
        return 4;
    }
    return 0;
}

}  // namespace

bool xmlNestingWithin(const std::string& text, int maxDepth)
{
    return NestingScanner(text, maxDepth).run();
}

bool loadXmlFile(const std::string& fileName, TiXmlDocument& document)
{
    std::vector<uint8_t> bytes;
    if (readRegularFile(fileName, XML_MAX_FILE_SIZE, bytes) != REGULAR_FILE_OK)
        return false;
    std::string text(bytes.begin(), bytes.end());
    if (text.find('\0') != std::string::npos)
        return false;
    text = normalizeLineEnds(text);
    // The parser descends once per nesting level: measure before parsing.
    if (!xmlNestingWithin(text, XML_MAX_DEPTH))
        return false;
    return parseXmlText(text, document);
}

bool parseXmlText(const std::string& text, TiXmlDocument& document)
{
    // The parser steps over a UTF-8 character by the length its first byte
    // announces, also when the text ends inside it: zero bytes after the
    // text keep such a step within the buffer, where it finds the end.
    std::string padded = text;
    padded.append(4, '\0');
    document.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

bool saveXmlFile(const TiXmlDocument& document, const std::string& fileName)
{
    std::string target;
    struct stat info;
    bool exists = false;
    if (!saveTarget(fileName, target, info, exists))
        return false;
    mode_t mode;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string pattern = target + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(temporary.data());
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    ok = document.SaveFile(file) && ok;
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.data(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.data());
    return ok;
}

bool printXml(const TiXmlDocument& document, std::FILE* stream)
{
    if (stream == nullptr)
        return false;
    document.Print(stream, 0);
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

std::string xmlSafeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
            ++i;
        } else if (c < 0x80) {
            // The printer copies "&#x..." as it stands; a lone "&" is escaped.
            const bool reference = c == '&' && i + 2 < text.size() && text[i + 1] == '#' && text[i + 2] == 'x';
            out += reference ? '?' : static_cast<char>(c);
            ++i;
        } else {
            const size_t length = utf8Length(text, i);
            if (length == 0) {
                out += '?';
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
        }
    }
    return out;
}
