/*
 * A small JSON reader and writer for simulator configurations: text is parsed into a tree of nodes
 * that are scalars, objects (parallel key and value lists) or arrays, edited by dotted paths such
 * as "rf.symbol_rate" or "programs.0.ip", merged, and written back with json(). Scalars keep their
 * literal text, quotes included, so strings and numbers come back out unchanged. Malformed input
 * and impossible paths are reported as non-fatal gtest failures rather than exceptions. The
 * functions at the end build the preset configurations that tests combine with merge() and set().
 */
#include "SimConfig.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

// Nesting limit for parse(), so deeply nested input fails instead of recursing without bound.
const int kMaxDepth = 32;

void skipSpace(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

// The end of the string literal that starts at `at` (one past its closing
// quote), or npos.
size_t stringEnd(const std::string& text, size_t at)
{
    // A backslash skips the character after it, so an escaped quote does not end the literal; for
    // `"a\"b"` the scan steps past index 3 and returns 6, one past the final quote.
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string::npos;
}

// The text of a string literal without quotes, simple escapes undone.
std::string unquoted(const std::string& literal)
{
    std::string out;
    // Each backslash is dropped and the character after it is kept as is, so `"a\"b"` gives a"b; a
    // backslash just before the closing quote is kept.
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 2 < literal.size())
            ++i;
        out += literal[i];
    }
    return out;
}

// A number, true, false or null.
bool isLiteral(const std::string& token)
{
    if (token == "true" || token == "false" || token == "null")
        return true;
    // Only the first character and the set of characters are checked, not their order: "1e5" and
    // "-2.5" pass, and so does any mix of digits, signs, dots and e or E after a leading digit or
    // minus.
    if (token.empty() || !(std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-'))
        return false;
    return token.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

bool isIndex(const std::string& segment)
{
    // More than six digits is refused, which keeps the atoi calls in member() and child() well
    // inside int range.
    if (segment.empty() || segment.size() > 6)
        return false;
    for (char c : segment)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace

SimConfig::SimConfig(const std::string& json)
{
    size_t at = 0;
    // Parsing goes into a separate node, so on failure this object keeps its default state rather
    // than a partly built tree.
    SimConfig parsed;
    bool ok = parse(json, at, parsed, 0);
    skipSpace(json, at);
    if (ok && at == json.size()) {
        *this = parsed;
        return;
    }
    // Reached on a parse error or on text left over after the first value; the offset is where
    // reading stopped.
    ADD_FAILURE() << "malformed simulator configuration near offset " << at << ":\n" << json;
}

bool SimConfig::parse(const std::string& text, size_t& at, SimConfig& out, int depth)
{
    skipSpace(text, at);
    // Empty or exhausted input and nesting deeper than kMaxDepth both fail here.
    if (at >= text.size() || depth > kMaxDepth)
        return false;
    const char open = text[at];
    if (open == '"') {
        const size_t end = stringEnd(text, at);
        if (end == std::string::npos)
            return false;
        out.m_kind = Kind::Scalar;
        out.m_scalar = text.substr(at, end - at);
        at = end;
        return true;
    }
    // A bare token runs to the next comma, closing bracket or whitespace and must then look like a
    // number, true, false or null.
    if (open != '{' && open != '[') {
        const size_t start = at;
        while (at < text.size() && std::string(",]}").find(text[at]) == std::string::npos &&
               !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        out.m_kind = Kind::Scalar;
        out.m_scalar = text.substr(start, at - start);
        return isLiteral(out.m_scalar);
    }
    // For objects each entry reads a quoted key, a colon, then a value; arrays read only values.
    // Keys are stored unquoted and values as child nodes.
    out.m_kind = open == '{' ? Kind::Object : Kind::Array;
    const char close = open == '{' ? '}' : ']';
    ++at;
    skipSpace(text, at);
    // An empty object or array ends here, before the loop, which would otherwise demand a key or
    // value.
    if (at < text.size() && text[at] == close) {
        ++at;
        return true;
    }
    for (;;) {
        if (out.m_kind == Kind::Object) {
            skipSpace(text, at);
            // Object keys must be string literals; anything else fails the whole parse.
            const size_t end = at < text.size() && text[at] == '"' ? stringEnd(text, at) : std::string::npos;
            if (end == std::string::npos)
                return false;
            out.m_keys.push_back(unquoted(text.substr(at, end - at)));
            at = end;
            skipSpace(text, at);
            if (at >= text.size() || text[at] != ':')
                return false;
            ++at;
        }
        out.m_values.emplace_back();
        if (!parse(text, at, out.m_values.back(), depth + 1))
            return false;
        skipSpace(text, at);
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        if (at < text.size() && text[at] == close) {
            ++at;
            return true;
        }
        // Neither a comma nor the matching bracket after a value, for example a missing comma,
        // fails the parse.
        return false;
    }
}

const SimConfig* SimConfig::member(const std::string& segment) const
{
    // On an array a segment of digits is an index; past the end, or any segment on a scalar, gives
    // nullptr.
    if (m_kind == Kind::Array && isIndex(segment)) {
        const size_t index = static_cast<size_t>(std::atoi(segment.c_str()));
        return index < m_values.size() ? &m_values[index] : nullptr;
    }
    // Keys are compared in order and the first match wins, so a duplicate key in parsed text
    // shadows later ones.
    for (size_t i = 0; m_kind == Kind::Object && i < m_keys.size(); ++i)
        if (m_keys[i] == segment)
            return &m_values[i];
    return nullptr;
}

SimConfig* SimConfig::child(const std::string& segment)
{
    if (const SimConfig* found = member(segment))
        return const_cast<SimConfig*>(found);
    // An array grows only by appending: index 3 on a three-element array adds an element, index 4
    // returns nullptr.
    if (m_kind == Kind::Array && isIndex(segment) && static_cast<size_t>(std::atoi(segment.c_str())) == m_values.size()) {
        m_values.emplace_back();
        return &m_values.back();
    }
    if (m_kind != Kind::Object)
        return nullptr;
    // A missing object key is appended with a fresh default value, keeping insertion order for
    // json().
    m_keys.push_back(segment);
    m_values.emplace_back();
    return &m_values.back();
}

const SimConfig* SimConfig::find(const std::string& path) const
{
    const SimConfig* node = this;
    size_t start = 0;
    while (node != nullptr) {
        const size_t dot = path.find('.', start);
        // When no dot remains, dot - start covers the rest of the path, so the last segment is
        // taken whole; an empty segment looks up the key "".
        node = node->member(path.substr(start, dot - start));
        if (dot == std::string::npos)
            return node;
        start = dot + 1;
    }
    return nullptr;
}

SimConfig& SimConfig::set(const std::string& path, const std::string& json)
{
    SimConfig* node = this;
    size_t start = 0;
    for (;;) {
        const size_t dot = path.find('.', start);
        // Intermediate nodes are created as needed; a segment that cannot be placed, such as a key
        // on an array or scalar, stops with a failure and leaves the configuration as far as it
        // got.
        node = node->child(path.substr(start, dot - start));
        if (node == nullptr) {
            ADD_FAILURE() << "no place for " << path << " in the simulator configuration";
            return *this;
        }
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    *node = SimConfig(json);
    return *this;
}

SimConfig& SimConfig::setText(const std::string& path, const std::string& text)
{
    return set(path, jsonString(text));
}

SimConfig& SimConfig::merge(const SimConfig& other)
{
    // Objects merge key by key, recursively; in any other pairing the other side replaces this
    // node entirely, so arrays are never merged element-wise.
    if (m_kind != Kind::Object || other.m_kind != Kind::Object) {
        *this = other;
        return *this;
    }
    for (size_t i = 0; i < other.m_keys.size(); ++i)
        child(other.m_keys[i])->merge(other.m_values[i]);
    return *this;
}

std::string SimConfig::json() const
{
    if (m_kind == Kind::Scalar)
        return m_scalar;
    // Entries are joined with ", " and keys with ": ", and keys are re-escaped through jsonString.
    std::string out(1, m_kind == Kind::Object ? '{' : '[');
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (i > 0)
            out += ", ";
        if (m_kind == Kind::Object)
            out += jsonString(m_keys[i]) + ": ";
        out += m_values[i].json();
    }
    return out + (m_kind == Kind::Object ? '}' : ']');
}

std::string SimConfig::text(const std::string& path) const
{
    const SimConfig* node = find(path);
    // Only string scalars give text; numbers, booleans, containers and missing paths give "".
    if (node == nullptr || node->m_kind != Kind::Scalar || node->m_scalar.empty() || node->m_scalar[0] != '"')
        return "";
    return unquoted(node->m_scalar);
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            out += u;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// ---------------------------------------------------------------------------
// Set-ups shared by several tests

SimConfig t8Receiver(const std::string& model, const std::string& mac, const std::string& password)
{
    // Model, MAC and password are escaped as JSON strings, while command_port is a bare number.
    return SimConfig().setText("model", model).setText("mac", mac).setText("password", password).set("command_port",
                                                                                                     "9100");
}

SimConfig firmwareVersions()
{
    return SimConfig(R"({"dsp_version": 3, "dsp_revision": 1, "dsp_minor_revision": 7,
                         "fpga_version": 4, "fpga_revision": 5})");
}

SimConfig lanSettings(const std::string& netmask, int netFlags)
{
    // The gateway is always the same loopback address; netFlags is written as a bare number.
    return SimConfig()
        .setText("netmask", netmask)
        .setText("gateway", "127.0.0.254")
        .set("net_flags", std::to_string(netFlags));
}

SimConfig lockedDvbS2()
{
    // Preset settings and status values as JSON numbers, grouped under rf and status; they are
    // parsed once here, so a typo shows up as a gtest failure in whichever test uses the preset.
    return SimConfig(R"({
  "rf": {"symbol_rate": 27500, "lband_mhz": 1250.5, "lnb_power": 1, "polarity": 1, "long_line": 1,
         "polarity_switching_voltage": 1, "signal_type_code": 2, "auto_symbol_rate": 0, "isi_enable": 1,
         "isi": 7, "gold_code": 12345, "target_modcod": 0},
  "status": {"lock": 2, "signal_type": 1, "modcod": 13, "carrier_to_noise": 95, "signal_dbm": -45, "vber": 0,
             "dvb_packets": 1099511627781, "uncorrectable_packets": 3, "mpe_packets": 500,
             "ethernet_out": 400, "ethernet_in": 300, "ethernet_errors": 2}})");
}

SimConfig forwardingTables()
{
    return SimConfig(R"({
  "rf": {"symbol_rate": 27500, "lband_mhz": 1250.5, "lnb_power": 1, "lo": -10600},
  "vprogram": {"mode": 1, "programs": [{"type": 130, "number": 100, "ip": "239.1.1.1", "port": 5000,
                                        "ttl": 8, "pids": [256, 257, 0, 0, 0, 0, 0, 0]}]},
  "remap": {"enable": 1, "rules": [{"action": 1, "ttl": 16, "original": "224.1.1.1", "new": "239.2.2.2",
                                    "mask": "255.255.255.255"}]}})");
}

SimConfig modelReceiver(const std::string& model, const std::string& mac, const std::string& password)
{
    // Like t8Receiver without a command port.
    return SimConfig().setText("model", model).setText("mac", mac).setText("password", password);
}

SimConfig t6vPrograms()
{
    return SimConfig(R"({
  "vprogram": {"mode": 0, "programs": [{"number": 100, "ip": "239.1.1.1", "port": 5000},
                                       {"number": 200, "ip": "239.1.1.2", "port": 5002}]},
  "sdt": {"sections": [[{"id": 100, "type": 1, "provider": "Prov", "name": "News", "free_ca": 1}],
                       [{"id": 200, "type": 2, "provider": "Radio", "name": "Two"}]]}})");
}

SimConfig lockedT6()
{
    return SimConfig(R"({
  "dsp_version": 3, "dsp_revision": 1, "fpga_version": 4, "fpga_revision": 5, "cam_version": 2, "cam_revision": 9,
  "netmask": "255.255.255.0", "gateway": "127.0.0.254", "net_flags": 4,
  "unicast_status_ip": "127.0.0.200", "unicast_status_port": 7000, "status_port": 6516,
  "rf": {"symbol_rate": 27500, "lband_mhz": 1234.5, "lnb_power": 1, "polarity": 1, "long_line": 1,
         "polarity_switching_voltage": 1, "signal_type_code": 2, "lo": -9750},
  "status": {"state": 3, "level": -40, "rate": 13, "offset": 150, "cn": 1234, "error_rate": 55, "uncorrectables": 20,
             "eth_tx": 11, "eth_dropped": 12, "eth_rx": 13, "eth_rx_errors": 14, "scrambled": 15, "accepted": 16,
             "clear": 17, "sync_loss": 18, "cam_state": 4, "dvb_packets": 1099511627781, "eth_out": 400,
             "uncorrectable_ts": 3}})");
}

SimConfig lockedT4Plus()
{
    return SimConfig(R"({
  "status_byte33": 87, "netmask": "255.255.0.0", "gateway": "127.0.0.254", "net_flags": 0,
  "rf": {"symbol_rate": 2000, "lband_mhz": 1000, "lnb_power": 1, "hi_voltage": 1, "band": 1, "lo": 5150},
  "status": {"lnb_fault": 128, "fec_rate": 4, "locks": 17, "agc": 100, "ber_mantissa": 123, "ber_exponent": 7,
             "uncorrectables": 127, "eth_tx": 21, "sync_loss": 22, "dvb_packets": 70000, "eth_out": 500,
             "uncorrectable_ts": 9}})");
}

SimConfig t4jReceiver(const std::string& mac, const std::string& password)
{
    // The MAC and password are applied after the literal is parsed, through setText, so they are
    // escaped and replace nothing else in it.
    return SimConfig(R"({
  "model": "T4J", "gateway": "127.0.0.254", "unicast_status_ip": "127.0.0.9", "unicast_status_port": 8309, "net_flags": 4,
  "dsp_version": 5, "dsp_revision": 2,
  "rf": {"symbol_rate": 27500, "lband_mhz": 1250.5, "lnb_power": 1, "polarity": 1, "lo": -10600},
  "pids": [300, 8191, 512],
  "status": {"rf_firmware": 300, "code_rate": 2, "agc": 100, "lock": 3, "ber_mantissa": 1, "ber_exponent": 4,
             "uncorrectables": 2, "eth_sent": 700, "total_dvb": 4294967301, "total_uncorrectable": 3,
             "total_eth_out": 65536}})")
        .setText("mac", mac)
        .setText("password", password);
}

}  // namespace e2e
