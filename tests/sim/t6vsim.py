"""The T6V family of the simulated receivers (rxsim.py), on simcore: the
video receivers T6V and T6VCA.

A T6V receiver answers the status poll "GGHHII" on UDP 8209 with its
136-byte status packet, and one signed message per port of its own address
(every request must carry a valid signature made from the MAC address and
the current password, else it gets no answer):

  port   service          request (bytes)   answer
  39315  vprogram_read    0x0001 (128)      the video program table (128):
                                            also the login
         vprogram         0x0002 (128)      echo; the table is kept
  39314  stream_info      24                1344 bytes: 12 records
  39318  program_names    26                one SDT section
  6531   rf               30                echo; the RF settings are kept

and the network, password, reset and factory reset messages of the port
scheme (portsim.py).

The status packet reflects the RF and network settings kept.
"""

import struct

from portsim import PortReceiver
from simcore import Family, Port, Service, StatusLayout
from simwire import (
    LNB_BITS, build_generic_status, int_value, ip_bytes, ip_text, mpeg_crc32, put_forwarding, put_u16, put_u64_words,
    rf_from_config, s16, sdt_sections, u16)

T6V_MODELS = {"T6V": 128, "T6VCA": 130}

STATUS_LENGTH = 136
VPROGRAM_LENGTH = 128
SLOTS = 12
STREAM_RECORD = 112
STREAM_AUDIO = 16

# Status fields set with "status" (or --status NAME=VALUE), big-endian.
PACKET_FIELDS = {
    "uncorrectables": (8, 2), "fec": (66, 1), "demod": (67, 1), "frequency_offset": (68, 2),
    "signal_dbm": (70, 2), "carrier_to_noise": (72, 2), "errors": (74, 2), "marker": (80, 2),
    "ethernet_tx": (82, 2), "ethernet_dropped": (84, 2), "ethernet_rx": (86, 2), "ethernet_rx_errors": (88, 2),
    "dvb_scrambled": (90, 2), "dvb_accepted": (92, 2), "dvb_clear": (94, 2), "sync_loss": (96, 2),
    "cam_state": (99, 1),
}
# The 64-bit counters (four words, least significant first).
STATUS_COUNTERS = {"dvb_packets": 100, "ethernet_out": 116, "uncorrectable_packets": 124}
# A locked receiver in a marked packet, unless the status says otherwise.
STATUS_DEFAULTS = {"demod": 0x01, "marker": 0x5555}


def rf_table(rf):
    """The RF settings as the RF message carries them (its bytes 0-7):
         0 2 symbol rate   2 2 L-band frequency x 10   4 1 control: bits 0-6
         the LNB switches, bit 7 DVB-S2   5 1 0   6 2 LO frequency (s16)"""
    t8 = rf_from_config(rf)
    b = bytearray(8)
    b[0:4] = t8[0:4]
    b[4] = (t8[4] & 0x7F) | (0x80 if (t8[5] >> 1) & 3 == 2 else 0)
    b[6:8] = t8[6:8]
    return b


def rf30_state(b):
    s = {"symbol_rate": u16(b, 0), "lband_tenths": u16(b, 2), "control": b[4], "byte5": b[5], "lo": s16(b, 6),
         "dvbs2": b[4] >> 7}
    for bit, name in enumerate(LNB_BITS):
        s[name] = (b[4] >> bit) & 1
    return s


def vprogram_table(vp):
    """The video program table as the message carries it (its bytes 2-105):
         0 2 stream mode (0 none, 1 with null packets, 2 without)
         2 4 stream destination address   6 2 stream destination port
         8+8i: slot i: 0 2 program number, 2 4 destination, 6 2 port"""
    vp = vp or {}
    b = bytearray(104)
    put_forwarding(b, dict({"mode": 0}, **vp))
    for i, prog in enumerate((vp.get("programs") or [])[:SLOTS]):
        o = 8 + 8 * i
        put_u16(b, o, int_value(prog.get("number", 0)))
        b[o + 2:o + 6] = ip_bytes(prog.get("ip", "0.0.0.0"))
        put_u16(b, o + 6, int_value(prog.get("port", 0)))
    return b


def vprogram_state(b):
    return {"mode": u16(b, 0), "stream_ip": ip_text(b, 2), "stream_port": u16(b, 6),
            "programs": [{"number": u16(b, 8 + 8 * i), "ip": ip_text(b, 10 + 8 * i), "port": u16(b, 14 + 8 * i)}
                         for i in range(SLOTS)]}


def build_stream_info(table):
    """Stream information reply, 1344 bytes: 12 records of 112 bytes, one per
    program of the "stream_info" table ({"<number>": {...}}, in order):
         0 2 program number   2 2 CA system id   4 2 scrambled flag
         6 2 PMT PID          8 2 PMT version   10 2 stream type
        12 2 video (data) PID 14 2 PCR PID
        16+2k 2 audio PID k (k = 0..15)   48+4k 3 language k   51+4k 1 type k"""
    r = bytearray(SLOTS * STREAM_RECORD)
    for n, (number, info) in enumerate(list((table or {}).items())[:SLOTS]):
        o = STREAM_RECORD * n
        put_u16(r, o, int_value(number))
        for off, key in ((2, "ca_system"), (4, "scrambled"), (6, "pmt_pid"), (8, "pmt_version"),
                         (10, "stream_type"), (12, "data_pid"), (14, "pcr_pid")):
            put_u16(r, o + off, int_value(info.get(key, 0)))
        for k, audio in enumerate((info.get("audio") or [])[:STREAM_AUDIO]):
            put_u16(r, o + 16 + 2 * k, int_value(audio.get("pid", 0)))
            lang = str(audio.get("lang", "")).encode("latin-1")[:3]
            r[o + 48 + 4 * k:o + 48 + 4 * k + len(lang)] = lang
            r[o + 51 + 4 * k] = int_value(audio.get("type", 0)) & 0xFF
    return r


def build_sdt_reply(sdt, index):
    """Program names reply: one section of the SDT, the loop from "sdt"
    (services split into sections, or "sections"):
         0  2  0x00 0x42     2 2 the section index asked for
         8  2  L, the section's length (0: no section)
        12  2  N, the number of sections
        14     the section: table id 0x42, section length, transport stream
               id, version, section number, last section number, original
               network id, a reserved byte (11 bytes), the service loop from
               byte 25, CRC-32
    Faults: "section_size" (a value written over L), "count" (over N)."""
    loops = sdt_sections(sdt)
    count = int_value(sdt["count"]) if sdt.get("count") is not None else len(loops)
    head = bytearray(14)
    put_u16(head, 0, 0x42)
    put_u16(head, 2, index)
    put_u16(head, 12, count)
    if sdt.get("empty") or index >= len(loops):
        return head
    loop = loops[index]
    section_length = 8 + len(loop) + 4
    sec = bytearray([0x42, 0xF0 | ((section_length >> 8) & 0x0F), section_length & 0xFF])
    sec += struct.pack(">H", int_value(sdt.get("tsid", 1)))
    sec += bytes([0xC1 | ((int_value(sdt.get("version", 0)) & 0x1F) << 1), index & 0xFF, (len(loops) - 1) & 0xFF])
    sec += struct.pack(">H", int_value(sdt.get("onid", 1)))
    sec += bytes([0xFF]) + loop
    sec += struct.pack(">I", mpeg_crc32(bytes(sec)))
    put_u16(head, 8, int_value(sdt["section_size"]) if sdt.get("section_size") is not None else len(sec))
    return head + sec


class T6VReceiver(PortReceiver):
    DEFAULTS = {
        "rf": {},
        "vprogram": {},
        "stream_info": {},
        "sdt": {},
    }
    PORTS = [
        Port("vprogram", 39315, name="vprogram_port", words={
            0x0001: Service("vprogram_read", "answer_vprogram", (VPROGRAM_LENGTH,)),
            0x0002: Service("vprogram", "store_vprogram", (VPROGRAM_LENGTH,)),
        }),
        Port("stream_info", 39314, service=Service("stream_info", "answer_stream_info", (24,))),
        Port("program_names", 39318, service=Service("program_names", "answer_program_names", (26,))),
        Port("rf", 6531, service=Service("rf", "store_rf", (30,))),
        PortReceiver.NETWORK,
        PortReceiver.PASSWORD,
        PortReceiver.RESET,
        PortReceiver.FACTORY_RESET,
    ]
    STATUS_FIELDS = tuple(STATUS_COUNTERS)

    def initial_tables(self):
        return {"rf": rf_table(self.cfg["rf"]), "vprogram": vprogram_table(self.cfg["vprogram"])}

    def family_state(self):
        return {"rf": rf30_state(self.tables["rf"]), "vprogram": vprogram_state(self.tables["vprogram"]),
                **self.status_destinations()}

    def status_packet(self):
        """The 136-byte status packet: the status fields, then what the
        receiver keeps (versions, network and RF settings)."""
        cfg = self.cfg
        values = dict(STATUS_DEFAULTS)
        values.update(cfg.get("status") or {})
        r = build_generic_status(dict(cfg, status=values, status_packet_length=STATUS_LENGTH), self.mac, self.code,
                                 PACKET_FIELDS)
        for name, off in STATUS_COUNTERS.items():
            if name in values:
                put_u64_words(r, off, int_value(values[name]))
        r[4] = int_value(cfg["fpga_version"]) & 0xFF
        r[5] = int_value(cfg["fpga_revision"]) & 0xFF
        r[33] = ((int_value(cfg["dsp_version"]) & 0x0F) << 4) | (int_value(cfg["dsp_revision"]) & 0x0F)
        r[58] = int_value(cfg["cam_version"]) & 0xFF
        r[59] = (int_value(cfg["cam_revision"]) & 0x0F) << 4
        r[44:48] = ip_bytes(self.netmask)
        r[48:52] = ip_bytes(self.gateway)
        r[52:56] = ip_bytes(self.unicast_status_ip)
        put_u16(r, 56, self.unicast_status_port)
        rf = self.tables["rf"]
        r[60:65] = rf[0:5]
        r[98] = 0x04 if self.net_flags & 4 else 0
        put_u16(r, 132, self.status_port)
        r[134:136] = rf[6:8]
        if cfg.get("status_packet_length") is not None:
            length = int_value(cfg["status_packet_length"])
            r = r[:length] + bytes(max(0, length - len(r)))
        return r

    # ---- the signed requests (their signature checked)

    def answer_vprogram(self, sock, peer, data):
        reply = bytes(data[:2]) + bytes(self.tables["vprogram"]) + bytes(VPROGRAM_LENGTH - 106)
        return self.reply("vprogram_read", sock, peer, reply)

    def store_vprogram(self, sock, peer, data):
        self.tables["vprogram"] = bytearray(data[2:106])
        self.write_state()
        return self.reply("vprogram", sock, peer, self.echo(data))

    def answer_stream_info(self, sock, peer, data):
        return self.reply("stream_info", sock, peer, build_stream_info(self.cfg["stream_info"]))

    def answer_program_names(self, sock, peer, data):
        """The section asked for; no answer for the indexes of "silent" of
        the "sdt" table."""
        if u16(data, 0) != 0x42:
            return "bad-request"
        sdt = dict(self.cfg["sdt"] or {})
        if u16(data, 2) in [int_value(n) for n in (sdt.get("silent") or [])]:
            return "silent"
        return self.reply("program_names", sock, peer, build_sdt_reply(sdt, u16(data, 2)))

    def store_rf(self, sock, peer, data):
        self.tables["rf"] = bytearray(data[0:8])
        self.write_state()
        return self.reply("rf", sock, peer, self.echo(data))


FAMILIES = [Family("t6v", T6VReceiver, models=T6V_MODELS, status=StatusLayout(STATUS_LENGTH, 34, PACKET_FIELDS))]
