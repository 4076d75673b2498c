#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: valid replies, objects, files,
command lines and key sequences, one small file each, into the folder of each
target beside this script. Run it again after changing a layout; the files it
writes are kept in the repository."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "unit", "fixtures")
MAC = bytes([0x02, 0x48, 0x17, 0xAB, 0x0C, 0x09])


def be16(v):
    return struct.pack(">H", v & 0xFFFF)


def be32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def sized(data, length):
    assert len(data) <= length, (len(data), length)
    return data + bytes(length - len(data))


# ---- T8 status reply, 94 bytes ----

def status(lock, offset, symbols, s2, strength, cn, vber, ldpc, cam=0, camflags=0, camtype=0, lnb=0, counters=()):
    r = bytearray(94)
    r[0:2] = b"\x80\x02"
    r[2:4] = be16(lock)
    r[4:6] = be16(offset)
    r[6:8] = be16(symbols)
    r[8:10] = be16(s2)
    r[10:20] = be16(4) + be16(12) + be16(2) + be16(1) + be16(0)
    r[22:24] = be16(1)
    r[24:26] = be16(strength)
    r[26:28] = be16(cn)
    r[28:32] = be32(vber)
    r[32:36] = be32(ldpc)
    r[39] = cam
    r[40] = camflags
    r[41] = camtype
    r[44:46] = be16(lnb)
    for i, value in enumerate(counters):
        at = 46 + 8 * i
        for word in range(4):
            r[at + 2 * word:at + 2 * word + 2] = be16(value >> (16 * word))
    return bytes(r)


def status_seeds():
    t = "t8statusdecoder_fuzz"
    write(t, "locked_s2", status(2, -120, 27500, 1, -40, 123, 1500, 2000,
                                 counters=(123456789012, 7, 99999, 1 << 40, 5, 0)))
    write(t, "no_lock", status(0, 0, 0, 0, 0, 0, 0, 10000000))
    write(t, "dvbs_cam_fault", status(1, 300, 30000, 0, -80, -5, 0xFFFFFFFF, 0xFFFFFFFF, cam=3, camflags=0x80,
                                      camtype=0x80, lnb=0x8000, counters=(0xFFFFFFFFFFFFFFFF,) * 6))


# ---- Discovery replies and status packets ----

def discovery(code, ip=(127, 0, 0, 9), mask=(255, 0, 0, 0), gateway=(127, 0, 0, 1), port=9000):
    r = bytearray(40)
    r[0:2] = b"\x80\x0C"
    r[2:4] = be16(code)
    r[4:18] = be16(1) + be16(2) + be16(3) + be16(4) + be16(5) + be16(6) + be16(7)
    r[18] = 8
    r[19] = 9
    r[20:26] = MAC
    r[26:30] = bytes(ip)
    r[30:34] = bytes(mask)
    r[34:38] = bytes(gateway)
    r[38:40] = be16(port)
    return bytes(r)


T8_CODES = {"T8": 0x0001, "T8CA": 0x0101, "T8S2": 0x0002, "T8D": 0x0202, "T8E": 0x0402, "T8R": 0x0602,
            "T8M": 0x0812, "T8MCA": 0x0912, "T8S2CA": 0x0102, "T8V": 0x0011, "T8VCA": 0x0111, "T8VS2": 0x0012,
            "T8VS2CA": 0x0112}


def factory_seeds():
    t = "receiverfactory_fuzz"
    for name, code in T8_CODES.items():
        write(t, "discovery_" + name, discovery(code))
    write(t, "discovery_long", discovery(0x0012) + bytes(60))
    write(t, "discovery_other_maker", discovery(0x0001)[:20] + b"\x00\x11\x22\x33\x44\x55" + discovery(1)[26:])
    # A status packet of a family with its MAC at 34 and its code at 32.
    t6 = bytearray(424)
    t6[32] = 112
    t6[34:40] = MAC
    write(t, "status_t6", bytes(t6))
    legacy = bytearray(54)
    legacy[32] = 50
    legacy[48:54] = MAC
    write(t, "status_legacy", bytes(legacy))
    t8 = bytearray(status(2, 0, 27500, 1, -40, 100, 0, 0))
    t8[32] = 0x02
    t8[33] = 0x00
    write(t, "status_t8", bytes(t8))


# ---- T8 read-backs ----

def readback_seeds():
    rf = b"\x80\x0D" + be16(27500) + be16(14505) + bytes([0x5F, 0x0D]) + be16(-10750) + be16(2) + be16(0x1234) \
        + be16(7) + be16(0xFF) + be16(12)
    write("t8rfmessage_fuzz", "s2_isi", rf)
    write("t8rfmessage_fuzz", "dvbs", b"\x80\x0D" + be16(30000) + be16(12000) + bytes([0x01, 0x03]) + be16(9750)
          + bytes(10))

    net = b"\x80\x0E" + bytes([192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1]) + be16(9000) + be16(6)
    write("t8networkmessage_fuzz", "dhcp_igmp", net)
    write("t8networkmessage_fuzz", "static", b"\x80\x0E" + bytes([127, 0, 0, 9, 255, 0, 0, 0, 0, 0, 0, 0])
          + be16(0xFFFF) + be16(0))

    def entry(kind, flags, number, dest, port, ttl, pids):
        return be16(kind) + be16(flags) + be16(number) + bytes(dest) + be16(port) + be16(ttl) + \
            b"".join(be16(p) for p in (list(pids) + [0] * 8)[:8])

    entries = [entry(130, 0x5B, 101, (239, 1, 1, 1), 5000, 16, [512, 514]),
               entry(131, 0, 202, (0, 0, 0, 0), 0, 0, []),
               entry(128, 0, 1001, (0, 0, 0, 0), 0, 0, []),
               entry(129, 0xFF, 33, (10, 0, 0, 5), 6000, 4, [33, 34, 8191]),
               entry(200, 0xFF00, 7, (255, 255, 255, 255), 65535, 255, [0xFFFF] * 8)]
    table = b"\x80\x07" + be16(3) + bytes([239, 9, 9, 9]) + be16(1234) + b"".join(entries)
    write("t8videoprogrammessage_fuzz", "programs", sized(table, 490))
    write("t8videoprogrammessage_fuzz", "empty", sized(b"\x80\x07" + be16(1), 490))

    def rule(action, ttl, original, new, mask, mip=False, gateway=(0, 0, 0, 0), oport=0, nport=0, source=0):
        r = be16(action) + be16(ttl) + bytes(original) + bytes(new) + bytes(mask)
        if mip:
            r += bytes(gateway) + be16(oport) + be16(nport) + be16(source)
        return r

    ip = b"\x80\x0A" + be16(1) + rule(2, 8, (239, 1, 1, 1), (239, 2, 2, 2), (255, 255, 255, 255)) \
        + rule(1, 0, (10, 1, 0, 0), (192, 168, 7, 0), (255, 255, 0, 0))
    write("t8remapmessage_fuzz", "ip", sized(ip, 260))
    mip = b"\x80\x0A" + be16(2) + rule(3, 32, (192, 168, 1, 10), (10, 0, 0, 10), (255, 255, 255, 255), True,
                                       (192, 168, 1, 1), 1234, 4321, 1)
    write("t8remapmessage_fuzz", "mip", sized(mip, 420))

    info = bytearray(217)
    info[0:2] = b"\x80\x05"
    info[6:20] = be16(1) + be16(0x0B00) + be16(100) + be16(3) + be16(2) + be16(512) + be16(513)
    for j, (pid, lang, kind) in enumerate([(514, b"eng", 1), (515, b"de", 0), (516, b"", 3)]):
        info[20 + 2 * j:22 + 2 * j] = be16(pid)
        info[84 + 4 * j:84 + 4 * j + len(lang)] = lang
        info[87 + 4 * j] = kind
    info[212:214] = be16(520)
    info[214:217] = b"fra"
    write("t8streaminfomessage_fuzz", "video", bytes(info))
    write("t8streaminfomessage_fuzz", "longer", bytes(info) + b"\x80" * 40)


# ---- SDT sections ----

def service(sid, free_ca, provider=None, name=None, kind=1):
    d = b""
    if name is not None:
        d = bytes([0x48, 3 + len(provider) + len(name), kind, len(provider)]) + provider + bytes([len(name)]) + name
    return be16(sid) + b"\xFC" + bytes([0x80 | (0x10 if free_ca else 0) | ((len(d) >> 8) & 0x0F), len(d) & 0xFF]) + d


def sdt_reply(number, last, loop):
    size = 11 + len(loop) + 4
    r = bytearray(1048)
    r[0:2] = b"\x80\x08"
    r[2:4] = be16(0x42)
    r[4:6] = be16(number)
    r[10:12] = be16(size)
    r[12:14] = be16(number)
    r[14:16] = be16(last)
    r[16:27] = bytes([0x42, 0xF0, (size - 3) & 0xFF, 0, 1, 0xC1, number & 0xFF, last & 0xFF, 0, 1, 0xFF])
    r[27:27 + len(loop)] = loop
    return bytes(r)


def sdt_seeds():
    t = "t8servicedescription_fuzz"
    one = service(101, False, b"Kavix", b"News") + service(202, True, b"Kavix", b"Sport\x01HD", 0x19) \
        + service(303, False)
    write(t, "one_section", sdt_reply(0, 0, one))
    write(t, "two_sections", sdt_reply(0, 1, service(7, False, b"P", b"Seven")) +
          sdt_reply(1, 1, service(3, True, b"P", b"Three") + service(5, False, b"", b"")))
    write(t, "no_section", sized(b"\x80\x08", 1048))
    write(t, "descriptor", bytes([0x48, 13, 1, 5]) + b"Kavix" + bytes([5]) + b"Radio")


# ---- CAM objects and replies ----

def length_field(n):
    if n < 0x80:
        return bytes([n])
    if n < 0x100:
        return bytes([0x81, n])
    return bytes([0x82]) + be16(n)


def mmi_object(tag, body):
    return struct.pack(">I", tag)[1:] + length_field(len(body)) + body


def text(t):
    return mmi_object(0x9F8803, t)


def menu(tag, count, title, sub, bottom, items):
    return mmi_object(tag, bytes([count]) + text(title) + text(sub) + text(bottom) + b"".join(text(i) for i in items))


def cam_seeds():
    objects = {
        "menu": menu(0x9F8809, 2, b"Title", b"Sub", b"", [b"One", b"Two"]),
        "list": menu(0x9F880C, 1, b"CA", b"", b"End", [b"Slot 1"]),
        "enquiry": mmi_object(0x9F8807, b"\x01\x04PIN?"),
        "enquiry_long_length": bytes([0x9F, 0x88, 0x07, 0x82, 0x00, 0x07]) + b"\x02\x08Code:",
        "menu_many": menu(0x9F8809, 255, b"T", b"S", b"B", [bytes([65 + i % 26]) * (i % 7) for i in range(40)]),
        "menu_long_text": menu(0x9F8809, 1, b"x" * 300, b"s", b"b", [b"y" * 200]),
    }
    for name, data in objects.items():
        write("mmimessage_fuzz", name, data)
    t = "t8camrequest_fuzz"
    write(t, "product_info", sized(b"\x00\x07" + bytes(3) + b"Kavix CAM\x00Module 1.2\x00", 1028))
    for name in ("menu", "enquiry", "menu_many"):
        obj = objects[name]
        write(t, "read_mmi_" + name, sized(b"\x00\x05" + be16(len(obj)) + b"\x00" + obj, 1028))
    write(t, "answer", b"1234")


# ---- Firmware download mode replies ----

def mode_reply(fields, length):
    r = bytearray(length)
    for at, value in fields:
        r[at:at + len(value)] = value
    return bytes(r)


def download_seeds():
    t = "codedownload_fuzz"
    write(t, "versions", mode_reply([(0, be16(2)), (4, b"1.05"), (10, b"2.10")], 20))
    write(t, "cam", mode_reply([(0, be16(2)), (4, b"1.05"), (10, b"2.10"), (74, be16(15)), (76, b"3.3"),
                                (140, b"PIC18"), (172, b"1"), (188, b"4")], 200))
    write(t, "type_only", be16(2))


# ---- Command lines (words separated by NUL bytes) ----

def commandline_seeds():
    lines = {
        "login_screens": ["-ip", "127.0.0.5", "-pw", "demo1234", "-shdev", "-shlan", "-shsat"],
        "timeout_hex": ["-ip", "127.0.0.5", "-pw", "x", "-timeout", "0x10", "-reboot"],
        "rf": ["-ip", "1.2.3.4", "-pw", "p", "-sym", "27.5", "-rfreq", "1450.25", "-lnbpwr", "on", "-lnbv",
               "13-18v"],
        "pids": ["-addpidmpe", "100", "200", "0x1FFF", "-delpidmpe", "017", "-addpidraw", "33", "239.1.1.1",
                 "5000", "-shpid"],
        "programs": ["-addvprog", "101", "239.1.1.1", "5000", "-modvprog", "101", "239.1.1.2", "5001",
                     "-delvprog", "101", "-shprog", "-adddprog", "202", "-shguide"],
        "setip": ["-ip", "127.0.0.5", "-pw", "p", "-setip", "10.0.0.2", "255.0.0.0"],
        "dvbs2": ["-goldcode", "262141", "-isi", "on", "-setisi", "255", "-modcod", "2/3", "8PSK", "-recm",
                  "DVB-S2"],
        "files": ["-save", "a.xml", "-load", "b.xml", "-csv1status", "c.csv", "-shsat", "s.csv",
                  "-updatefirmware", "fw.bin"],
        "help": ["-help"],
        "stray": ["127.0.0.5", "extra"],
        "unknown": ["-ip", "1.2.3.4", "-bogus"],
        "range": ["-timeout", "6001", "-goldcode", "-1"],
        "float_limits": ["-sym", "1e39", "-rfreq", "1e-39"],
        "big_int": ["-adddprog", "2147483648", "-deldprog", "-2147483648"],
    }
    for name, words in lines.items():
        write("commandline_fuzz", name, "\0".join(words))


# ---- Shell key sequences ----

def shell_seeds():
    keys = {
        "show_lan": "show lan\n",
        "abbreviations": "sh dev\nSH VER\nsho lan\n",
        "help": "?",
        "help_level": "show ?\n",
        "filters": "show version | include RXMT\nhelp | count\nhelp | begin save | exclude dev\n",
        "grep": "show lan | grep -i -v ip\nshow lan | egrep (a|b)+\n",
        "password_history": "set password secret\nshow lan\nhistory\n\x10\x10\n",
        "editing": "shw lan\x01\x06\x06o\x05 x\x17\x08\x08\n\x1b[A\x1b[B\x1b[C\x1b[D\x0b\x15\x0c\n",
        "quotes": "login \"127.0.0.5\" 'pass word'\nsave \"a | b.xml\"\n",
        "configure": "configure terminal\nquit\n",
        "exit": "exit\nshow lan\n",
        "ctrl_d": "\x04",
    }
    for name, sequence in keys.items():
        write("cli_fuzz", name, sequence)


# ---- Configuration files ----

def config_seeds():
    t = "configreader_fuzz"
    with open(os.path.join(FIXTURES, "xml_t8vs2_config.xml"), "rb") as f:
        vs2 = f.read()
    write(t, "t8vs2.xml", vs2)
    # The same settings for the flat PID models, with the PID list of the
    # other fixture.
    with open(os.path.join(FIXTURES, "xml_t6cacs_config.xml"), "rb") as f:
        flat = f.read()
    stream = flat[flat.index(b"<TRANSPORT_STREAM"):flat.index(b"</TRANSPORT_STREAM>") + len(b"</TRANSPORT_STREAM>")]
    head = vs2[:vs2.index(b"<CONTENT>")]
    remap = vs2[vs2.index(b"<IP_REMAP_TABLE"):vs2.index(b"</IP_REMAP_TABLE>") + len(b"</IP_REMAP_TABLE>")]
    body = head + b"<CONTENT>\n        " + stream + b"\n        " + remap + b"\n    </CONTENT>\n"
    for model in (b"T8D", b"T8MCA"):
        write(t, model.decode().lower() + ".xml",
              body.replace(b"<T8VS2_CONFIG>", b"<" + model + b"_CONFIG>") + b"</" + model + b"_CONFIG>\n")
    write(t, "other_family.xml", flat)
    x = "xmlfile_fuzz"
    write(x, "t8vs2.xml", vs2)
    write(x, "nested_64.xml", "<a>" * 63 + "<b x='1'>text<!-- c --><![CDATA[<z>]]></b>" + "</a>" * 63)
    write(x, "declaration.xml", b"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r><r a='&amp;'>\r\n</r>")
    # Ends inside a UTF-8 character: the parser must not step past the text.
    write(x, "utf8_lead_byte_at_the_end", b"<?xml+!<a><e><?xml# v>\xc4")
    write(x, "receiver_text", b"Sport\x01HD &#x41; \xc3\xa9t\xc3 \xef\xbf\xbe <b> \"q\" \x7f")
    for name, value in (("address", "010.1.2.3"), ("port", "0080"), ("number", "1.2e3")):
        write(t, "value_" + name, value)


# ---- TJ8 status packet, 130 bytes, and the TJ read-back replies ----

def tj8_status(lock, level, offset, code_rate, modcod, errors, lo=-10600, tuning=0x0D, counters=()):
    b = bytearray(130)
    b[0:4] = bytes([7, 0x30, 4, 5])
    b[4:10] = MAC
    b[14:18] = bytes([255, 255, 0, 0])
    b[26:32] = be16(7000) + be16(6516) + be16(12345)
    b[32] = 144
    b[33] = 0x2A
    b[34:40] = be16(lo) + be16(27500) + bytes([0x05, tuning])
    b[41:44] = bytes([0x02, 0x12, 0x34])
    b[52:60] = be16(0) + be16(lock) + be16(offset) + be16(27499)
    b[62:68] = be16(1) + be16(code_rate) + be16(modcod)
    b[78:86] = be16(level) + be16(95) + be32(errors)
    for i, value in enumerate(counters):
        for w in range(4):
            b[106 + 8 * i + 2 * w:108 + 8 * i + 2 * w] = be16(value >> (16 * w))
    return bytes(b)


def tj_seeds():
    write("tj8statusdecoder_fuzz", "locked", tj8_status(1, -45, 12, 4, 13, 1234, counters=(1, 65536, 1 << 48)))
    write("tj8statusdecoder_fuzz", "no_lock", tj8_status(0, -120, -3, 7, 30, 0, lo=5150, tuning=0x06))
    pid = bytearray(64)
    pid[0:10] = be16(1) + be16(2) + bytes([239, 1, 2, 3]) + be16(5000)
    for i in range(16):
        pid[10 + 2 * i:12 + 2 * i] = be16(100 + i if i < 3 else 0x3FFF)
    write("tjreadback_fuzz", "pid_table", bytes(pid))
    remap = bytearray(282)
    remap[0:4] = be16(1) + be16(2)
    remap[4:20] = be16(1) + be16(16) + bytes([239, 1, 2, 3, 10, 0, 0, 9, 255, 255, 255, 255])
    write("tjreadback_fuzz", "ip_remap", bytes(remap))


# ---- Table read-backs of the TPlus and TJ families, and a status packet ----

def table_seeds():
    t = "tablemessages_fuzz"
    write(t, "ca_reply", sized(b"\x00\x01" + be16(257), 34) + sized(be16(3), 32))
    write(t, "pat_reply", sized(b"\x00\x01" + be16(7) + be16(256), 88))
    write(t, "cam_reply", sized(b"\x00\x01" + be16(40000), 26))
    write(t, "fixed_key_reply", sized(b"\x00\x01" + be16(0x2064) + bytes(range(8)), 664))
    rule = be16(1) + be16(16) + bytes([239, 1, 2, 3, 10, 0, 0, 9, 255, 255, 255, 255])
    write(t, "ip_remap_reply", sized(b"\x00\x01" + be16(2) + rule, 282))
    write(t, "t6_status", sized(bytes(32) + bytes([112, 0]) + MAC, 424))


# ---- TPlus status packets ----

def tplus_status(length, code, byte33, shift, lock_bytes, counters):
    r = bytearray(length)
    r[4:6] = bytes([4, 5])
    r[32] = code
    r[33] = byte33
    r[34:40] = MAC
    r[44:60] = bytes([255, 255, 255, 0, 127, 0, 0, 1, 239, 1, 2, 3]) + be16(7000) + bytes([0x12, 0x34])
    r[60:66] = be16(27500) + be16(12345) + bytes([0xC1, 2])
    r[66:82] = lock_bytes
    for k in range(8):
        r[82 + shift + 2 * k:84 + shift + 2 * k] = be16(0x0101 * (k + 1))
    r[98 + shift] = 4
    for i, value in enumerate(counters):
        at = 100 + shift + (0, 16, 24)[i]
        for word in range(4):
            r[at + 2 * word:at + 2 * word + 2] = be16(value >> (16 * word))
    r[132 + shift:136 + shift] = be16(6516) + be16(-9750)
    for k in range(16):
        r[392 + shift + 2 * k:394 + shift + 2 * k] = be16(k % 5)
    return bytes(r)


def tplus_seeds():
    t = "tplusstatus_fuzz"
    t6_lock = bytes([13, 3]) + be16(150) + be16(-40) + be16(-1234) + be16(12345) + bytes(4) + b"\x55\x55"
    write(t, "t6_locked", tplus_status(424, 114, 0x31, 0, t6_lock, (1 << 40, 7, 99)))
    write(t, "t6_marker", tplus_status(424, 121, 0x31, 0, bytes([31, 0x0F]) + bytes(12) + b"\x55\x55", (0, 0, 0)))
    t4_lock = bytes([0x11, 100, 0, 0, 123, 7, 127, 9, 10, 11]) + be16(-1000) + bytes([12, 13, 0xB7, 14])
    write(t, "t4plus_words", tplus_status(426, 105, 0x57, 2, t4_lock, (70000, 5, 6)))
    write(t, "t4plus_halves", tplus_status(426, 118, 0x47, 2, t4_lock, (1 << 33, 5, 6)))


def tplus_readback_seeds():
    t = "tplusreadback_fuzz"
    words = [0x7FFF, 0x2064, 0x0064, 0x1FFF] + [0x1FFF] * 28
    masks = [0x8000, 0, 0xC000, 0] + [0] * 28
    table = b"".join(be16(w) + be16(m) for w, m in zip(words, masks))
    destinations = bytes([10, 0, 0, 5]) + be16(1234) + bytes([239, 1, 1, 2]) + be16(0xFFFF)
    write(t, "pid_reply", sized(b"\x00\x01" + table + destinations, 248))
    write(t, "cipher_saber_reply", sized(b"\x00\x00" + bytes(64) + bytes([1, 20]), 90))
    write(t, "cs_server_reply", sized(b"\x00\x01" + bytes([10, 9, 8, 7]) + be16(40000), 30))


# ---- T6V status packet, 136 bytes, its read-back replies and SDT sections ----

def t6v_status(code, marker, state, level, cn, errors, counters=()):
    b = bytearray(136)
    b[4:6] = bytes([4, 5])
    b[8:10] = be16(3)
    b[32] = code
    b[33] = 0x31
    b[34:40] = MAC
    b[44:58] = bytes([255, 255, 0, 0, 127, 0, 0, 254, 127, 0, 0, 9]) + be16(7000)
    b[60:68] = be16(27500) + be16(12345) + bytes([0x95, 0, 13, state])
    b[68:76] = be16(-20) + be16(level) + be16(cn) + be16(errors)
    b[80:82] = marker
    b[98:100] = bytes([4, 3])
    for i, value in enumerate(counters):
        for w in range(4):
            b[(100, 116, 124)[i] + 2 * w:(102, 118, 126)[i] + 2 * w] = be16(value >> (16 * w))
    b[132:136] = be16(6516) + be16(-10750)
    return bytes(b)


def t6v_sdt_reply(sections, loop):
    length = 11 + len(loop) + 4 if loop else 0
    head = be16(0x42) + bytes(6) + be16(length) + bytes(2) + be16(sections)
    if not loop:
        return head
    return head + bytes([0x42, 0xF0, length - 3, 0, 1, 0xC1, 0, 0, 0, 1, 0xFF]) + loop + bytes(4)


def t6v_seeds():
    t = "t6vstatusdecoder_fuzz"
    write(t, "marked_t6v", t6v_status(128, b"\x55\x55", 0x0D, -45, 95, 12345, counters=(1, 65536, 1 << 48)))
    write(t, "unmarked_t6vca", t6v_status(130, b"\x00\x00", 0x33, -80, -1234, 0))
    vp = bytearray(128)
    vp[0:10] = be16(1) + be16(2) + bytes([239, 9, 9, 9]) + be16(7000)
    vp[10:26] = be16(100) + bytes([239, 1, 1, 1]) + be16(5000) + be16(40000) + bytes([224, 1, 1, 2]) + be16(65535)
    write("t6vreadback_fuzz", "video_programs", bytes(vp))
    si = bytearray(1344)
    si[0:16] = be16(100) + be16(2816) + be16(1) + be16(256) + be16(3) + be16(2) + be16(257) + be16(258)
    si[16:18] = be16(259)
    si[48:52] = b"eng" + bytes([3])
    si[112:114] = be16(7)
    write("t6vreadback_fuzz", "stream_info", bytes(si))
    t = "t6vprogramnames_fuzz"
    one = t6v_sdt_reply(2, service(101, False, b"Kavix", b"News") + service(202, True, b"Kavix", b"Sport\x01HD"))
    two = t6v_sdt_reply(2, service(303, False))
    write(t, "two_sections", be16(len(one)) + one + be16(len(two)) + two)
    write(t, "no_section", be16(14) + t6v_sdt_reply(0, b""))


# ---- T4J status packets, legacy broadcasts and the T4J PID reply ----

def t4j_status(agc, lock, gain, code_rate=2, mantissa=1, exponent=4, lo=-10600):
    r = bytearray(180)
    r[32] = 85
    r[33] = 0x52
    r[34:40] = MAC
    r[44:56] = bytes([255, 0, 0, 0, 127, 0, 0, 254, 127, 0, 0, 9])
    r[56:58] = be16(8309)
    r[60:68] = be16(300) + be16(27500) + be16(12505) + bytes([0x03, code_rate])
    r[68:76] = bytes([agc, lock]) + struct.pack(">I", mantissa)[1:] + bytes([exponent, 2, gain])
    r[86:102] = be16(700) + be16(1) + be16(650) + be16(0) + be16(0) + be16(900) + be16(2) + be16(3)
    r[103] = 0x04
    r[144:176] = struct.pack(">QQQQ", 4294967301, 5, 65536, 3)
    r[176:180] = be16(6516) + be16(lo)
    return bytes(r)


def t4j_seeds():
    t = "t4jstatus_fuzz"
    write(t, "t4j_locked", t4j_status(100, 3, 0))
    write(t, "t4j_weak_gain_1", t4j_status(249, 3, 1, code_rate=0, mantissa=0, exponent=0, lo=5150))
    write(t, "t4j_no_lock_gain_8", t4j_status(250, 0, 8, mantissa=0xFFFFFF, exponent=255))
    for name, marker in (("g4", 67), ("t4v", 52), ("t4v3", 51)):
        write(t, "legacy_" + name, sized(be16(10000)[::-1] + bytes(30) + bytes([marker]) + bytes(15) + MAC, 64))
    p = "t4jpidmessage_fuzz"
    write(p, "pid_reply", sized(b"\x00\x01" + be16(0x212C) + be16(0x1FFF) + be16(0x3FFF) + be16(0xFFFF), 56))


def main():
    t6v_seeds()
    tj_seeds()
    status_seeds()
    tplus_readback_seeds()
    t4j_seeds()
    table_seeds()
    tplus_seeds()
    factory_seeds()
    readback_seeds()
    sdt_seeds()
    cam_seeds()
    download_seeds()
    commandline_seeds()
    shell_seeds()
    config_seeds()
    return 0


if __name__ == "__main__":
    sys.exit(main())
