"""Wire layouts and message security of the simulated receivers (rxsim.py).

Everything here is independent of the program under test: SHA-1 comes from
hashlib, TEA and the CRC are written out below, and every layout is built from
its byte table.
"""

import hashlib
import ipaddress
import os
import struct

GROUP_CONFIG = 0x80
GROUP_CAM = 0x00

# Built-in transfer key and addend: the same defaults as the program's
# (SatLinkLib/core/Settings.cpp); RXMT_TRANSFER_KEY / RXMT_TRANSFER_ADDEND
# in the environment replace them, exactly as for the program.
DEFAULT_TRANSFER_KEY_HEX = "c4a1f09e5b7d2368e1934f6a0bd8527c"
DEFAULT_TRANSFER_ADDEND_HEX = "6b8f2d41"
# The command codes of the reset and factory reset messages of the families
# after T8: RXMT_RESET_CODE / RXMT_FACTORY_RESET_CODE replace them.
DEFAULT_RESET_CODE_HEX = "7a31c05e"
DEFAULT_FACTORY_RESET_CODE_HEX = "3e94d1b2"


class SimError(Exception):
    pass



# --------------------------------------------------------------------------
# Security: SHA-1 with hashlib, the key derivation, the message signature, TEA

def derive_key(mac, password):
    """Key of a MAC address (6 bytes) and a password (8 bytes, zero padded)."""
    u = hashlib.sha1(mac + password).digest()
    key = bytearray(u)
    for _ in range(7):
        u = hashlib.sha1(password + u).digest()
        for i in range(20):
            key[i] ^= u[i]
    return bytes(key)


def signature(mac, password, data):
    """Signature of data: SHA-1 over a 20-byte inner pad and the data, then over
    a 20-byte outer pad and the inner digest (the pads are not extended to the
    64-byte block)."""
    key = derive_key(mac, password)
    inner = hashlib.sha1(bytes(b ^ 0x36 for b in key) + data).digest()
    return hashlib.sha1(bytes(b ^ 0x5C for b in key) + inner).digest()


def pad_password(text):
    raw = text.encode("latin-1")[:8]
    return raw + bytes(8 - len(raw))


def signature_ok(mac, password, message):
    """True when the last 20 bytes of message sign everything before them."""
    if len(message) < 22:
        return False
    expected = signature(mac, password, message[:-20])
    return hashlib.sha1(expected).digest() == hashlib.sha1(message[-20:]).digest()


TEA_DELTA = 0x9E3779B9
MASK32 = 0xFFFFFFFF


def tea_encrypt(key, block):
    k = struct.unpack(">4I", key)
    left, right = struct.unpack(">2I", block)
    total = 0
    for _ in range(32):
        total = (total + TEA_DELTA) & MASK32
        left = (left + ((((right << 4) + k[0]) ^ (right + total) ^ ((right >> 5) + k[1])))) & MASK32
        right = (right + ((((left << 4) + k[2]) ^ (left + total) ^ ((left >> 5) + k[3])))) & MASK32
    return struct.pack(">2I", left, right)


def tea_decrypt(key, block):
    k = struct.unpack(">4I", key)
    left, right = struct.unpack(">2I", block)
    total = (TEA_DELTA * 32) & MASK32
    for _ in range(32):
        right = (right - ((((left << 4) + k[2]) ^ (left + total) ^ ((left >> 5) + k[3])))) & MASK32
        left = (left - ((((right << 4) + k[0]) ^ (right + total) ^ ((right >> 5) + k[1])))) & MASK32
        total = (total - TEA_DELTA) & MASK32
    return struct.pack(">2I", left, right)


def fixed_keys_decrypt(key, addend, data):
    """The fixed-key entries as the program enciphers them for transfer,
    deciphered: consecutive 8-byte TEA blocks, the key's four big-endian
    words each increased by the addend (modulo 2**32) after every block."""
    words = list(struct.unpack(">4I", key))
    out = bytearray(data)
    for off in range(0, len(out) - len(out) % 8, 8):
        out[off:off + 8] = tea_decrypt(struct.pack(">4I", *words), bytes(out[off:off + 8]))
        words = [(w + addend) & MASK32 for w in words]
    return bytes(out)


def transfer_settings():
    """The transfer key (16 bytes) and addend from the environment or the
    built-in defaults; a malformed setting is an error."""
    key_hex = os.environ.get("RXMT_TRANSFER_KEY", DEFAULT_TRANSFER_KEY_HEX)
    add_hex = os.environ.get("RXMT_TRANSFER_ADDEND", DEFAULT_TRANSFER_ADDEND_HEX)
    if len(key_hex) != 32 or not all(c in "0123456789abcdefABCDEF" for c in key_hex):
        raise SimError("RXMT_TRANSFER_KEY must be 32 hexadecimal digits")
    if len(add_hex) != 8 or not all(c in "0123456789abcdefABCDEF" for c in add_hex):
        raise SimError("RXMT_TRANSFER_ADDEND must be 8 hexadecimal digits")
    return bytes.fromhex(key_hex), int(add_hex, 16)


def command_codes():
    """The reset and factory reset command codes (4 bytes each) from the
    environment or the built-in defaults; a malformed setting is an error."""
    codes = []
    for name, default in (("RXMT_RESET_CODE", DEFAULT_RESET_CODE_HEX),
                          ("RXMT_FACTORY_RESET_CODE", DEFAULT_FACTORY_RESET_CODE_HEX)):
        text = os.environ.get(name, default)
        if len(text) != 8 or not all(c in "0123456789abcdefABCDEF" for c in text):
            raise SimError(name + " must be 8 hexadecimal digits")
        codes.append(bytes.fromhex(text))
    return codes[0], codes[1]


def self_test():
    """Published vectors: SHA-1("abc") (FIPS 180-1) and TEA with key 0, block 0."""
    ok = hashlib.sha1(b"abc").hexdigest() == "a9993e364706816aba3e25717850c26c9cd0d89d"
    ok = ok and tea_encrypt(bytes(16), bytes(8)).hex() == "41ea3a0a94baa940"
    ok = ok and tea_decrypt(bytes(16), bytes.fromhex("41ea3a0a94baa940")) == bytes(8)
    ok = ok and mpeg_crc32(b"123456789") == 0x0376E6E7
    return ok


# --------------------------------------------------------------------------
# Small codecs

def u16(data, off):
    return (data[off] << 8) | data[off + 1]


def s16(data, off):
    v = u16(data, off)
    return v - 0x10000 if v & 0x8000 else v


def put_u16(buf, off, value):
    value &= 0xFFFF
    buf[off] = value >> 8
    buf[off + 1] = value & 0xFF


def put_u32(buf, off, value):
    value &= MASK32
    buf[off:off + 4] = struct.pack(">I", value)


def put_u64_words(buf, off, value):
    """Counter as four 16-bit big-endian words, least significant word first."""
    value &= (1 << 64) - 1
    for i in range(4):
        put_u16(buf, off + 2 * i, (value >> (16 * i)) & 0xFFFF)


def get_u64_words(data, off):
    return sum(u16(data, off + 2 * i) << (16 * i) for i in range(4))


def ip_bytes(text):
    return bytes(int(x) & 0xFF for x in str(ipaddress.IPv4Address(text)).split("."))


def ip_text(data, off):
    return "%d.%d.%d.%d" % tuple(data[off:off + 4])


def parse_mac(text):
    digits = "".join(c for c in text if c in "0123456789abcdefABCDEF")
    if len(digits) != 12:
        raise SimError("MAC address needs 12 hexadecimal digits: %r" % text)
    return bytes.fromhex(digits)


def mac_text(mac):
    return "-".join("%02x" % b for b in mac)


def int_value(value):
    """Integer from a JSON number or a text in decimal or 0x hexadecimal."""
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, int):
        return value
    return int(str(value), 0)


def is_loopback(addr):
    try:
        return ipaddress.IPv4Address(addr) in ipaddress.IPv4Network("127.0.0.0/8")
    except ValueError:
        return False


def private_netns():
    """True when this process's network namespace has no interface but lo."""
    try:
        with open("/proc/self/net/dev") as f:
            lines = f.read().splitlines()[2:]
    except OSError:
        return False
    names = [line.split(":", 1)[0].strip() for line in lines if ":" in line]
    return names == ["lo"]


def mpeg_crc32(data):
    """CRC-32 of MPEG-2 sections: polynomial 0x04C11DB7, initial 0xFFFFFFFF,
    not reflected, no final XOR."""
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else (crc << 1)
            crc &= MASK32
    return crc


# --------------------------------------------------------------------------
# Message layouts of the T8 receiver

def discovery_request_ok(data):
    """DiscoveryRequest, 24 bytes:
         0  1  0x80
         1  1  0x0C
         2  2  random (low byte first)
         4 20  SHA-1 of bytes 0-3, no key"""
    return (len(data) == 24 and data[0] == 0x80 and data[1] == 0x0C and
            hashlib.sha1(data[:4]).digest() == bytes(data[4:24]))


def build_discovery_reply(cfg, mac, code, address, netmask, gateway, command_port):
    """DiscoveryReply, 40 bytes (2-byte numbers big-endian):
         0  1  0x80              1  1  0x0C
         2  2  device code       4  2  DSP version
         6  2  DSP revision      8  2  DSP minor revision
        10  2  protocol version 12  2  protocol revision
        14  2  CAM version      16  2  CAM revision
        18  1  FPGA version     19  1  FPGA revision
        20  6  MAC address      26  4  IPv4 address
        30  4  subnet mask      34  4  default gateway
        38  2  command port"""
    if cfg.get("discovery_reply_hex"):
        return bytearray(bytes.fromhex(cfg["discovery_reply_hex"]))
    r = bytearray(40)
    r[0], r[1] = 0x80, 0x0C
    put_u16(r, 2, code)
    put_u16(r, 4, int_value(cfg["dsp_version"]))
    put_u16(r, 6, int_value(cfg["dsp_revision"]))
    put_u16(r, 8, int_value(cfg["dsp_minor_revision"]))
    put_u16(r, 10, int_value(cfg["protocol_version"]))
    put_u16(r, 12, int_value(cfg["protocol_revision"]))
    put_u16(r, 14, int_value(cfg["cam_version"]))
    put_u16(r, 16, int_value(cfg["cam_revision"]))
    r[18] = int_value(cfg["fpga_version"]) & 0xFF
    r[19] = int_value(cfg["fpga_revision"]) & 0xFF
    r[20:26] = mac
    r[26:30] = ip_bytes(address)
    r[30:34] = ip_bytes(netmask)
    r[34:38] = ip_bytes(gateway)
    put_u16(r, 38, command_port)
    return r


T8_STATUS_DEFAULTS = {
    "lock": 2, "frequency_offset": 0, "locked_symbol_rate": 27500, "signal_type": 1,
    "code_rate": 2, "modcod": 12, "modulation": 1, "pilot": 0, "frame_length": 0,
    "spectral_inversion": 0, "signal_dbm": -45, "carrier_to_noise": 95, "vber": 0,
    "ldpc": 0, "cam_state": 0, "mmi": 0, "cam_type": 0, "lnb_state": 0,
    "dvb_packets": 1000, "uncorrectable_packets": 0, "mpe_packets": 500,
    "ethernet_out": 400, "ethernet_in": 300, "ethernet_errors": 0,
}


def build_t8_status(fields, raw_hex):
    """Status reply, 94 bytes (words big-endian; counters are four words, least
    significant word first):
         0  2  0x80 0x02                 2  2  lock word
         4  2  frequency offset (s16)    6  2  locked symbol rate
         8  2  signal type              10  2  code rate code
        12  2  MODCOD                   14  2  modulation
        16  2  pilot symbols            18  2  frame length
        20  2  spare                    22  2  spectral inversion
        24  2  signal dBm (s16)         26  2  C/N in tenths (s16)
        28  4  VBER x 1e9               32  4  LDPC value
        36  2  spare                    38  2  CAM state (low byte)
        40  1  CAM menu flag (bit 7)    41  1  CAM type
        42  2  spare                    44  2  LNB state (s16)
        46  8  DVB packets              54  8  uncorrectable packets
        62  8  MPE packets              70  8  Ethernet out
        78  8  Ethernet in              86  8  Ethernet receive errors"""
    if raw_hex:
        r = bytearray(bytes.fromhex(raw_hex))
        return r
    f = dict(T8_STATUS_DEFAULTS)
    f.update(fields or {})
    r = bytearray(94)
    r[0], r[1] = GROUP_CONFIG, 2
    put_u16(r, 2, int_value(f["lock"]))
    put_u16(r, 4, int_value(f["frequency_offset"]))
    put_u16(r, 6, int_value(f["locked_symbol_rate"]))
    put_u16(r, 8, int_value(f["signal_type"]))
    put_u16(r, 10, int_value(f["code_rate"]))
    put_u16(r, 12, int_value(f["modcod"]))
    put_u16(r, 14, int_value(f["modulation"]))
    put_u16(r, 16, int_value(f["pilot"]))
    put_u16(r, 18, int_value(f["frame_length"]))
    put_u16(r, 22, int_value(f["spectral_inversion"]))
    put_u16(r, 24, int_value(f["signal_dbm"]))
    put_u16(r, 26, int_value(f["carrier_to_noise"]))
    put_u32(r, 28, int_value(f["vber"]))
    put_u32(r, 32, int_value(f["ldpc"]))
    put_u16(r, 38, int_value(f["cam_state"]))
    r[40] = int_value(f["mmi"]) & 0xFF
    r[41] = int_value(f["cam_type"]) & 0xFF
    put_u16(r, 44, int_value(f["lnb_state"]))
    for off, key in ((46, "dvb_packets"), (54, "uncorrectable_packets"), (62, "mpe_packets"),
                     (70, "ethernet_out"), (78, "ethernet_in"), (86, "ethernet_errors")):
        put_u64_words(r, off, int_value(f[key]))
    return r


def build_generic_status(cfg, mac, code, fields=None):
    """Status packet of the families polled with "GGHHII" or heard by their
    broadcasts: byte 32 the model's type code, the MAC address at the family's
    offset (34, or 4 for TJ8, or 48 for the legacy models), the family's
    fields ({name: (offset, width)}, big-endian) from the "status" values,
    the rest from status_packet_hex (zero padded to the packet's length)."""
    length = int_value(cfg["status_packet_length"])
    r = bytearray(length)
    if cfg.get("status_packet_hex"):
        base = bytes.fromhex(cfg["status_packet_hex"])[:length]
        r[:len(base)] = base
    values = cfg.get("status") or {}
    for name, (off, width) in (fields or {}).items():
        if name in values and 0 <= off and off + width <= length:
            r[off:off + width] = (int_value(values[name]) % (1 << (8 * width))).to_bytes(width, "big")
    if length > 32:
        r[32] = int_value(cfg["status_code"]) & 0xFF if cfg.get("status_code") is not None else code & 0xFF
    if length > 33 and cfg.get("status_byte33") is not None:
        r[33] = int_value(cfg["status_byte33"]) & 0xFF
    off = int_value(cfg["status_mac_offset"])
    if 0 <= off and off + 6 <= length:
        r[off:off + 6] = mac
    return r


# RF settings: the 18 bytes after the command word of the RF message (and of
# the RF read reply).
#   2  2  symbol rate              4  2  L-band frequency x 10
#   6  1  LNB control byte: bit 0 LNB power, 1 polarity, 2 band, 3 high voltage,
#         4 long line compensation, 5 polarity switching voltage,
#         6 band switching tone frequency
#   7  1  tuning byte: bit 0 auto symbol rate, bits 1-2 signal type code,
#         bit 3 ISI enable
#   8  2  LO frequency (s16; negative: carrier below the LO)
#  10  2  gold code bits 16-17    12  2  gold code bits 0-15
#  14  2  input stream identifier 16  2  input stream identifier mask
#  18  2  target MODCOD
LNB_BITS = ("lnb_power", "polarity", "band", "hi_voltage", "long_line",
            "polarity_switching_voltage", "band_switching_tone")


def rf_from_config(rf):
    rf = rf or {}
    b = bytearray(18)
    put_u16(b, 0, int_value(rf.get("symbol_rate", 27500)))
    if "lband_tenths" in rf:
        put_u16(b, 2, int_value(rf["lband_tenths"]))
    else:
        put_u16(b, 2, int(float(rf.get("lband_mhz", 1250.0)) * 10 + 0.5))
    lnb = int_value(rf.get("lnb_byte", 0))
    for bit, name in enumerate(LNB_BITS):
        if name in rf:
            lnb = (lnb & ~(1 << bit)) | ((1 if int_value(rf[name]) else 0) << bit)
    b[4] = lnb & 0xFF
    tuning = int_value(rf.get("tuning_byte", 2))
    if "auto_symbol_rate" in rf:
        tuning = (tuning & ~1) | (1 if int_value(rf["auto_symbol_rate"]) else 0)
    if "signal_type_code" in rf:
        tuning = (tuning & ~6) | ((int_value(rf["signal_type_code"]) & 3) << 1)
    if "isi_enable" in rf:
        tuning = (tuning & ~8) | (8 if int_value(rf["isi_enable"]) else 0)
    b[5] = tuning & 0xFF
    put_u16(b, 6, int_value(rf.get("lo", -10600)))
    gold = int_value(rf.get("gold_code", 0))
    put_u16(b, 8, (gold >> 16) & 3)
    put_u16(b, 10, gold & 0xFFFF)
    put_u16(b, 12, int_value(rf.get("isi", 0)))
    put_u16(b, 14, int_value(rf.get("isi_mask", 0)))
    put_u16(b, 16, int_value(rf.get("target_modcod", 0)))
    return b


def rf_state(b):
    """Decoded RF settings (offsets of b are message offsets minus 2)."""
    s = {"symbol_rate": u16(b, 0), "lband_tenths": u16(b, 2), "lnb_byte": b[4],
         "tuning_byte": b[5], "lo": s16(b, 6),
         "gold_code": ((u16(b, 8) & 3) << 16) | u16(b, 10),
         "isi": u16(b, 12), "isi_mask": u16(b, 14), "target_modcod": u16(b, 16),
         "auto_symbol_rate": b[5] & 1, "signal_type_code": (b[5] >> 1) & 3,
         "isi_enable": (b[5] >> 3) & 1}
    for bit, name in enumerate(LNB_BITS):
        s[name] = (b[4] >> bit) & 1
    return s


# Video programs: the 488 bytes after the command word of the video program
# message (and of its read reply).
#   2  2  forwarding mode (1 off, 2 whole stream with nulls, 3 without)
#   4  4  stream destination address   8  2  stream destination port
#  10 480 16 program entries of 30 bytes:
#         0 2 type, 2 2 flags, 4 2 program number, 6 4 destination address,
#         10 2 destination port, 12 2 TTL, 14 16 eight PIDs
def put_forwarding(b, cfg):
    """The forwarding head of the T8 video program and TJ PID tables: 2 mode
    (1 off, 2 whole stream with nulls, 3 without), 4 stream destination
    address, 2 stream destination port."""
    put_u16(b, 0, int_value(cfg.get("mode", 1)))
    b[2:6] = ip_bytes(cfg.get("stream_ip", "0.0.0.0"))
    put_u16(b, 6, int_value(cfg.get("stream_port", 0)))


def vprogram_from_config(vp):
    vp = vp or {}
    b = bytearray(488)
    put_forwarding(b, vp)
    for i, prog in enumerate((vp.get("programs") or [])[:16]):
        o = 8 + 30 * i
        put_u16(b, o, int_value(prog.get("type", 0)))
        put_u16(b, o + 2, int_value(prog.get("flags", 0)))
        put_u16(b, o + 4, int_value(prog.get("number", 0)))
        b[o + 6:o + 10] = ip_bytes(prog.get("ip", "0.0.0.0"))
        put_u16(b, o + 10, int_value(prog.get("port", 0)))
        put_u16(b, o + 12, int_value(prog.get("ttl", 0)))
        for j, pid in enumerate((prog.get("pids") or [])[:8]):
            put_u16(b, o + 14 + 2 * j, int_value(pid))
    return b


def vprogram_state(b):
    s = {"mode": u16(b, 0), "stream_ip": ip_text(b, 2), "stream_port": u16(b, 6)}
    programs = []
    for i in range(16):
        o = 8 + 30 * i
        programs.append({"type": u16(b, o), "flags": u16(b, o + 2), "number": u16(b, o + 4),
                         "ip": ip_text(b, o + 6), "port": u16(b, o + 10), "ttl": u16(b, o + 12),
                         "pids": [u16(b, o + 14 + 2 * j) for j in range(8)]})
    s["programs"] = programs
    return s


# Remap rules: the bytes after the command word of the remap message (258 or
# 418) and of its read reply.
#   2  2  enable word (0 off, 1 on, 2 on with multicast source remapping)
#   4     16 rules of 16 bytes (IP form) or 26 bytes (MIP form):
#         0 2 action, 2 2 TTL, 4 4 original address, 8 4 new address, 12 4 mask;
#         MIP form also 16 4 gateway, 20 2 original port, 22 2 new port,
#         24 2 source remap
def remap_from_config(rm, mip):
    rm = rm or {}
    size = 26 if mip else 16
    b = bytearray(2 + 16 * size)
    put_u16(b, 0, int_value(rm.get("enable", 0)))
    for i, rule in enumerate((rm.get("rules") or [])[:16]):
        o = 2 + size * i
        put_u16(b, o, int_value(rule.get("action", 0)))
        put_u16(b, o + 2, int_value(rule.get("ttl", 0)))
        b[o + 4:o + 8] = ip_bytes(rule.get("original", "0.0.0.0"))
        b[o + 8:o + 12] = ip_bytes(rule.get("new", "0.0.0.0"))
        b[o + 12:o + 16] = ip_bytes(rule.get("mask", "0.0.0.0"))
        if mip:
            b[o + 16:o + 20] = ip_bytes(rule.get("gateway", "0.0.0.0"))
            put_u16(b, o + 20, int_value(rule.get("original_port", 0)))
            put_u16(b, o + 22, int_value(rule.get("new_port", 0)))
            put_u16(b, o + 24, int_value(rule.get("source_remap", 0)))
    return b


def remap_state(b, mip):
    size = 26 if mip else 16
    rules = []
    for i in range(16):
        o = 2 + size * i
        rule = {"action": u16(b, o), "ttl": u16(b, o + 2), "original": ip_text(b, o + 4),
                "new": ip_text(b, o + 8), "mask": ip_text(b, o + 12)}
        if mip:
            rule.update({"gateway": ip_text(b, o + 16), "original_port": u16(b, o + 20),
                         "new_port": u16(b, o + 22), "source_remap": u16(b, o + 24)})
        rules.append(rule)
    return {"enable": u16(b, 0), "form": "mip" if mip else "ip", "rules": rules}


def build_stream_info(info, ptype, number, length):
    """Stream information reply (the bytes after 217 are zero):
         0   2  0x80 0x05
         2   4  the request's type and program number
         6   2  scrambled flag          8  2  CA system id
        10   2  PMT PID                12  2  PMT version
        14   2  stream type            16  2  data (video) PID
        18   2  PCR PID
        20+2j  2  audio PID j (j = 0..31)
        84+4j  3  audio language j     87+4j 1  audio type j
       212   2  teletext PID          214  3  teletext language"""
    r = bytearray(max(length, 2))
    r[0], r[1] = GROUP_CONFIG, 5
    info = info or {}

    def put(off, key, default=0):
        if off + 2 <= len(r):
            put_u16(r, off, int_value(info.get(key, default)))

    def put_lang(off, text):
        raw = (text or "").encode("latin-1")[:3]
        for k, ch in enumerate(raw):
            if off + k < len(r):
                r[off + k] = ch

    put(2, "_type", ptype)
    put(4, "_number", number)
    put(6, "scrambled")
    put(8, "ca_system")
    put(10, "pmt_pid")
    put(12, "pmt_version")
    put(14, "stream_type")
    put(16, "data_pid")
    put(18, "pcr_pid")
    for j, audio in enumerate((info.get("audio") or [])[:32]):
        if 20 + 2 * j + 2 <= len(r):
            put_u16(r, 20 + 2 * j, int_value(audio.get("pid", 0)))
        put_lang(84 + 4 * j, audio.get("lang", ""))
        if 87 + 4 * j < len(r):
            r[87 + 4 * j] = int_value(audio.get("type", 0)) & 0xFF
    put(212, "teletext_pid")
    put_lang(214, info.get("teletext_lang", ""))
    return r[:length] if length >= 2 else r[:2]


SDT_LOOP_MAX = 1048 - 27 - 4


def service_bytes(svc):
    """One service of an SDT service loop with its service descriptor."""
    provider = str(svc.get("provider", "")).encode("latin-1")[:255]
    name = str(svc.get("name", "")).encode("latin-1")[:255]
    desc = b""
    if svc.get("descriptor", True):
        body = bytes([int_value(svc.get("type", 1)) & 0xFF, len(provider)]) + provider + \
            bytes([len(name)]) + name
        desc = bytes([0x48, len(body) & 0xFF]) + body
    desc += bytes.fromhex(svc.get("extra_descriptors_hex", ""))
    free_ca = 1 if int_value(svc.get("free_ca", 0)) else 0
    head = struct.pack(">H", int_value(svc.get("id", 0)) & 0xFFFF)
    head += bytes([0xFC, (4 << 5) | (free_ca << 4) | ((len(desc) >> 8) & 0x0F), len(desc) & 0xFF])
    return head + desc


def sdt_sections(sdt):
    """The SDT as a list of service loops (bytes), one per section."""
    if sdt.get("sections") is not None:
        return [b"".join(service_bytes(s) for s in sec) for sec in sdt["sections"]] or [b""]
    loops, cur = [], b""
    for svc in sdt.get("services") or []:
        sb = service_bytes(svc)
        if cur and len(cur) + len(sb) > SDT_LOOP_MAX:
            loops.append(cur)
            cur = b""
        cur += sb[:SDT_LOOP_MAX]
    loops.append(cur)
    return loops


def build_sdt_reply(sdt, wanted):
    """Program names reply, 1048 bytes:
         0  2  0x80 0x08
         2  8  the request's table id and section number, zeros
        10  2  section size (the whole section, 0 = no section)
        12  2  section number          14  2  last section number
        16     the section itself: table id 0x42, section length, transport
               stream id, version, section number, last section number,
               original network id, a reserved byte (11 bytes), the service
               loop from byte 27, CRC-32
    Faults: "empty" answers with no section (size 0); "wrong_section" labels
    the section sent with that number instead of the wanted one."""
    loops = sdt_sections(sdt)
    number = wanted
    if sdt.get("wrong_section") is not None:
        number = int_value(sdt["wrong_section"])
    r = bytearray(1048)
    r[0], r[1] = GROUP_CONFIG, 8
    put_u16(r, 2, 0x42)
    put_u16(r, 4, wanted)
    if sdt.get("empty") or wanted >= len(loops):
        return r
    last = int_value(sdt["last_section"]) if sdt.get("last_section") is not None else len(loops) - 1
    loop = loops[wanted][:SDT_LOOP_MAX]
    section_length = 8 + len(loop) + 4
    sec = bytearray([0x42, 0xF0 | ((section_length >> 8) & 0x0F), section_length & 0xFF])
    sec += struct.pack(">H", int_value(sdt.get("tsid", 1)))
    sec += bytes([0xC1 | ((int_value(sdt.get("version", 0)) & 0x1F) << 1), number & 0xFF, last & 0xFF])
    sec += struct.pack(">H", int_value(sdt.get("onid", 1)))
    sec += bytes([0xFF]) + loop
    sec += struct.pack(">I", mpeg_crc32(bytes(sec)))
    put_u16(r, 10, len(sec))
    put_u16(r, 12, number)
    put_u16(r, 14, last)
    r[16:16 + len(sec)] = sec
    return r

