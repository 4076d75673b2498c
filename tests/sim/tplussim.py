"""The TPlus family of the simulated receivers (rxsim.py), on simcore: the T6
models (424-byte status packet) and the T4-plus models (426 bytes).

A TPlus receiver listens on the nineteen configuration ports of the family on
its own address and answers the status poll "GGHHII" on port 8209 with a
status packet that shows the settings it holds.  Every message but the poll
and the password change carries its signature in its last 20 bytes, keyed
with the MAC address and the password (checked with hashlib); a bad one gets
no answer.  The messages without a command word are told apart by their port:

  port   name           request (bytes)                        answer
  6519   pid            00 01 PID table read / login (248)     00 01 + table + 22 zero bytes
                        00 02 PID table write (248)            echo; the table is kept
  6482   pat            00 01 / 00 02 mini-PAT (88)            the same way
  6488   ca             00 01 CA programs read (56)            00 01 + programs + states (66)
                        00 02 CA programs write (56)           echo
  6517   network        LAN settings (46)                      echo; then every socket
                                                               moves to the new address
  6531   rf             RF and LNB settings (30)               echo
  8208   password       password change (38; blocks 0-7 and    echo; the new password
                        8-15 TEA-enciphered with the           holds from then on
                        transfer key, signed with the new
                        password)
  8209   poll           GGHHII                                 status packet
  8226   fixed_keys     00 01 read (664)                       00 01 + keys in clear + 22 zero bytes
                        00 02 write (664; bytes 2-641          echo; kept deciphered
                        enciphered block by block)
  39316  ip_remap       00 01 / 00 02 IP remap rules (282)     as the PID table
         (39318 on the T4-plus models)
  39319  cam_watchdog   00 01 / 00 02 CAM watchdog (26)        as the PID table
  39321  reset          reset (26: the reset command code in   echo; then silent for
                        bytes 0-3)                             --reset-silence-ms
  39065  cipher_saber   00 00 read (90)                        00 00, 64 zero bytes, version,
                                                               iterations, 22 zero bytes
                        00 01 key and settings (90) /          echo; kept
                        00 02 settings (90)
  8193   cs_server      00 01 / 00 02 CipherSaber server (30)  as the PID table
  6532 8197 39317 39318 39314 39315: bound, no service

The messages (numbers big-endian):
  RF, 30 bytes:       0 2 symbol rate, 2 2 L-band frequency x 10, 4 1 control
                      (bits 0-6 LNB, bit 7 DVB-S2), 5 1 generation byte, 6 2 LO
                      (signed), 8 2 random, 10 20 signature
  network, 46 bytes:  0 4 address, 4 4 netmask, 8 4 gateway, 12 4 unicast status
                      address, 16 2 unicast status port, 18 2 broadcast status
                      port, 20 2 IGMP (4 on), 22 2 zero, 24 2 random,
                      26 20 signature
  password, 38 bytes: 0 6 MAC, 6 2 zero, 8 8 new password (both blocks
                      enciphered), 16 2 random, 18 20 signature over 0-17 in
                      clear, keyed with the new password

The network, password and reset messages are the port scheme's
(portsim.py); --query-answer status (the core's) answers the query by address
with the status packet.
"""

import simcore

from portsim import PortReceiver
from simcore import Family, Port, Service, StatusLayout, table_write
from simwire import (
    fixed_keys_decrypt, int_value, ip_bytes, ip_text, put_u16, put_u64_words, rf_from_config, s16, u16)

T6_MODELS = {"T6": 112, "R6UVE": 113, "T6CA": 114, "R6IDERO": 115, "Z6IRODAZU": 120, "Z6ARUVAVE2": 121,
             "Z6UDOVORADUZ": 122, "T6FK": 116, "D6ODURO": 117, "T6J": 119}
T4PLUS_MODELS = {"T4CA": 103, "D4OZADE": 105, "T4FK": 107, "T4PLUS": 105, "D4IROVI": 102, "Z4IZIZO": 106,
                 "D4OZEZEVI": 104, "T4IPREMAP": 108}

PID_LENGTH = 248
FIXED_KEY_LENGTH = 664
FRAME_TAIL = 22                        # random and signature

# Status fields set with "status" (or --status NAME=VALUE), big-endian. On the
# T4-plus models "lnb_fault" is byte 64, whose bit 7 alone stays (0x80: a
# fault); "firmware" replaces the versions at 58-59.
T6_STATUS_FIELDS = {
    "uncorrectables": (8, 2), "rsa": (12, 2), "cs": (14, 2), "rate": (66, 1), "state": (67, 1),
    "offset": (68, 2), "level": (70, 2), "cn": (72, 2), "error_rate": (74, 2), "marker": (80, 2),
    "eth_tx": (82, 2), "eth_dropped": (84, 2), "eth_rx": (86, 2), "eth_rx_errors": (88, 2),
    "scrambled": (90, 2), "accepted": (92, 2), "clear": (94, 2), "sync_loss": (96, 2), "cam_state": (99, 1),
}
T4PLUS_STATUS_FIELDS = {
    "firmware": (58, 2), "lnb_fault": (64, 1), "fec_rate": (65, 1), "locks": (66, 1), "agc": (67, 1), "ber_mantissa": (68, 3), "ber_exponent": (71, 1),
    "uncorrectables": (72, 1), "demod_gain": (73, 1), "nest": (74, 1), "clock_offset": (75, 1),
    "freq_error": (76, 2), "adc_mid": (78, 1), "adc_clip": (79, 1), "digital_gain": (80, 1),
    "aa_clamp": (81, 1), "eth_tx": (84, 2), "eth_dropped": (86, 2), "eth_rx": (88, 2), "eth_rx_errors": (90, 2),
    "scrambled": (92, 2), "accepted": (94, 2), "clear": (96, 2), "sync_loss": (98, 2), "cam_state": (101, 1),
}
# 64-bit counters: T6 offset (2 later on the T4-plus models).
COUNTERS = {"dvb_packets": 100, "eth_out": 116, "uncorrectable_ts": 124}


def frame_read(name, table, length):
    """A signed read of a stored table: the request's command word, the
    table, and 22 zero bytes where a write has its random word and signature
    (the reply has the request's length)."""
    return Service(name, lambda rx, sock, peer, data: rx.reply(
        name, sock, peer, bytes(data[:2]) + bytes(rx.tables[table]) + bytes(FRAME_TAIL)), (length,))


def table_port(name, number, length):
    """A port with a stored table: 00 01 reads it, 00 02 writes it."""
    return Port(name, number, words={
        0x0001: frame_read(name + "_read", name, length),
        0x0002: table_write(name + "_write", name, (length,)),
    })


def tplus_ports(ip_remap_port):
    """The nineteen configuration ports; on the T4-plus models the IP remap
    rules use the program names' port, bound once."""
    unused = [("unused_6532", 6532), ("unused_8197", 8197), ("factory_reset", 39317), ("stream_info", 39314),
              ("vprogram", 39315)]
    if ip_remap_port != 39318:
        unused.append(("program_names", 39318))
    ports = [
        table_port("pid", 6519, PID_LENGTH),
        table_port("pat", 6482, 88),
        Port("ca", 6488, words={
            0x0001: Service("ca_read", "on_ca_read", (56,)),
            0x0002: table_write("ca_write", "ca", (56,)),
        }),
        PortReceiver.NETWORK,
        Port("rf", 6531, service=Service("rf", "on_rf", (30,))),
        PortReceiver.PASSWORD,
        Port("poll", "poll_port", poll=True),
        Port("fixed_keys", 8226, words={
            0x0001: frame_read("fixed_keys_read", "fixed_keys", FIXED_KEY_LENGTH),
            0x0002: Service("fixed_keys_write", "on_fixed_keys_write", (FIXED_KEY_LENGTH,)),
        }),
        table_port("ip_remap", ip_remap_port, 282),
        table_port("cam_watchdog", 39319, 26),
        PortReceiver.RESET,
        Port("cipher_saber", 39065, words={
            0x0000: Service("cipher_saber_read", "on_cipher_saber_read", (90,)),
            0x0001: Service("cipher_saber_key", "on_cipher_saber_write", (90,)),
            0x0002: Service("cipher_saber_settings", "on_cipher_saber_write", (90,)),
        }),
        table_port("cs_server", 8193, 30),
    ]
    ports.extend(Port(name, number) for name, number in unused)
    return ports


class TPlusReceiver(PortReceiver):
    """What both generations do; the subclasses give the layout of their
    status packet (SHIFT: 2 when the fields from byte 82 on sit 2 bytes
    later) and the byte 5 of their RF message."""

    DEFAULTS = {
        "rf": {},
        "pid": {},
        "pat": [],
        "ca": {},
        "cam_watchdog": 0,
        "fixed_keys": [],
        "ip_remap": {},
        "cipher_saber": {},
        "cs_server": {},
    }
    STATUS_FIELDS = tuple(COUNTERS)
    SHIFT = 0
    RF_BYTE5 = 0
    DVBS2_BIT = True

    def __init__(self, cfg, family, code, families):
        super().__init__(cfg, family, code, families)
        rf = rf_from_config(cfg["rf"])
        control = rf[4] & 0x7F
        if self.DVBS2_BIT and ((rf[5] >> 1) & 3) == 2:
            control |= 0x80
        self.rf = {"symbol_rate": u16(rf, 0), "lband_tenths": u16(rf, 2), "control": control,
                   "byte5": self.RF_BYTE5, "lo": s16(rf, 6)}

    # ---- tables and state

    def initial_tables(self):
        """The tables as the frames carry them (after the command word):
          pid           2+4i word, 4+4i mask (i < 32); 128+6j address, 132+6j port (j < 16)
          pat           4i program number, 2+4i PMT PID (i < 16)
          ca            2i program number; ca_states 2i state (i < 16)
          cam_watchdog  the interval
          fixed_keys    10i word (PID, 0x2000 odd), 2+10i the 8 key bytes (i < 64), in clear
          ip_remap      0 enable; 2+16i action, 4+16i TTL, 6+16i original, 10+16i new, 14+16i mask
          cs_server     0 address, 4 port"""
        cfg = self.cfg
        pid = cfg["pid"] or {}
        p = bytearray(PID_LENGTH - 24)
        words = list(pid.get("words", [])) + [0x1FFF] * 32
        masks = list(pid.get("masks", [])) + [0] * 32
        for i in range(32):
            put_u16(p, 4 * i, int_value(words[i]))
            put_u16(p, 2 + 4 * i, int_value(masks[i]))
        for j, dest in enumerate((pid.get("destinations") or [])[:16]):
            p[128 + 6 * j:132 + 6 * j] = ip_bytes(dest.get("ip", "0.0.0.0"))
            put_u16(p, 132 + 6 * j, int_value(dest.get("port", 0)))
        pat = bytearray(64)
        for i, e in enumerate((cfg["pat"] or [])[:16]):
            put_u16(pat, 4 * i, int_value(e.get("program", 0)))
            put_u16(pat, 2 + 4 * i, int_value(e.get("pmt_pid", 0)))
        ca_cfg = cfg["ca"] or {}
        ca = bytearray(32)
        states = bytearray(32)
        for i, n in enumerate((ca_cfg.get("programs") or [])[:16]):
            put_u16(ca, 2 * i, int_value(n))
        for i, n in enumerate((ca_cfg.get("states") or [])[:16]):
            put_u16(states, 2 * i, int_value(n))
        watchdog = bytearray(2)
        put_u16(watchdog, 0, int_value(cfg["cam_watchdog"]))
        keys = bytearray(640)
        for i in range(64):
            put_u16(keys, 10 * i, 8191)
        for i, e in enumerate((cfg["fixed_keys"] or [])[:64]):
            put_u16(keys, 10 * i, int_value(e.get("pid", 8191)) | (0x2000 if e.get("odd") else 0))
            keys[2 + 10 * i:10 + 10 * i] = bytes.fromhex(e.get("key", "00" * 8))
        remap_cfg = cfg["ip_remap"] or {}
        remap = bytearray(258)
        put_u16(remap, 0, int_value(remap_cfg.get("enable", 0)))
        for i, rule in enumerate((remap_cfg.get("rules") or [])[:16]):
            at = 2 + 16 * i
            put_u16(remap, at, int_value(rule.get("action", 0)))
            put_u16(remap, at + 2, int_value(rule.get("ttl", 0)))
            for k, name in ((4, "original"), (8, "new"), (12, "mask")):
                remap[at + k:at + k + 4] = ip_bytes(rule.get(name, "0.0.0.0"))
        cs_cfg = cfg["cs_server"] or {}
        cs = bytearray(6)
        cs[0:4] = ip_bytes(cs_cfg.get("ip", "0.0.0.0"))
        put_u16(cs, 4, int_value(cs_cfg.get("port", 0)))
        saber = cfg["cipher_saber"] or {}
        return {"pid": p, "pat": pat, "ca": ca, "ca_states": states, "cam_watchdog": watchdog, "fixed_keys": keys,
                "ip_remap": remap, "cs_server": cs,
                "cipher_saber": bytes([int_value(saber.get("version", 0)), int_value(saber.get("iterations", 1))]),
                "cipher_saber_key": bytes(64)}

    def family_state(self):
        t = self.tables
        pid, keys, remap = t["pid"], t["fixed_keys"], t["ip_remap"]
        return dict(self.status_destinations(), **{
            "rf": dict(self.rf),
            "pid": {"words": [u16(pid, 4 * i) for i in range(32)],
                    "masks": [u16(pid, 2 + 4 * i) for i in range(32)],
                    "destinations": [{"ip": ip_text(pid, 128 + 6 * j), "port": u16(pid, 132 + 6 * j)}
                                     for j in range(16)]},
            "pat": {"programs": [u16(t["pat"], 4 * i) for i in range(16)],
                    "pmt_pids": [u16(t["pat"], 2 + 4 * i) for i in range(16)]},
            "ca": {"programs": [u16(t["ca"], 2 * i) for i in range(16)],
                   "states": [u16(t["ca_states"], 2 * i) for i in range(16)]},
            "cam_watchdog": u16(t["cam_watchdog"], 0),
            "fixed_keys": {"words": [u16(keys, 10 * i) for i in range(64)],
                           "keys": [bytes(keys[2 + 10 * i:10 + 10 * i]).hex() for i in range(64)]},
            "ip_remap": {"enable": u16(remap, 0),
                         "rules": [{"action": u16(remap, 2 + 16 * i), "ttl": u16(remap, 4 + 16 * i),
                                    "original": ip_text(remap, 6 + 16 * i), "new": ip_text(remap, 10 + 16 * i),
                                    "mask": ip_text(remap, 14 + 16 * i)} for i in range(16)]},
            "cipher_saber": {"version": t["cipher_saber"][0], "iterations": t["cipher_saber"][1],
                             "key": bytes(t["cipher_saber_key"]).hex()},
            "cs_server": {"ip": ip_text(t["cs_server"], 0), "port": u16(t["cs_server"], 4)},
        })

    # ---- status

    def late(self, t6_offset):
        return t6_offset + self.SHIFT

    def status_packet(self):
        """The generic packet of the layout (its fields from "status"), with
        the versions, the settings held and the 64-bit counters written in."""
        cfg = self.cfg
        r = simcore.Receiver.status_packet(self)
        if cfg.get("status_byte33") is None:
            r[33] = ((int_value(cfg["dsp_version"]) & 0xF) << 4) | (int_value(cfg["dsp_revision"]) & 0xF)
        self.put_versions(r)
        r[44:48] = ip_bytes(self.netmask)
        r[48:52] = ip_bytes(self.gateway)
        r[52:56] = ip_bytes(self.unicast_status_ip)
        put_u16(r, 56, self.unicast_status_port)
        put_u16(r, 60, self.rf["symbol_rate"])
        put_u16(r, 62, self.rf["lband_tenths"])
        # Bit 7: DVB-S2 on the T6 models, the LNB fault on the T4-plus models.
        r[64] = self.rf["control"] if self.DVBS2_BIT else (r[64] & 0x80) | (self.rf["control"] & 0x7F)
        igmp = self.late(98)
        r[igmp] = (r[igmp] & ~0x04) | (0x04 if self.net_flags & 4 else 0)
        put_u16(r, self.late(132), self.status_port)
        r[self.late(392):self.late(424)] = self.tables["ca_states"]
        put_u16(r, self.late(134), self.rf["lo"])
        values = cfg.get("status") or {}
        for name, offset in COUNTERS.items():
            if name in values:
                self.put_counter(r, self.late(offset), int_value(values[name]))
        return r

    def put_versions(self, r):
        """CAM and FPGA versions (T6: CAM at 58-59, FPGA at 4-5)."""
        cfg = self.cfg
        r[4] = int_value(cfg["fpga_version"]) & 0xFF
        r[5] = int_value(cfg["fpga_revision"]) & 0xFF
        r[58] = int_value(cfg["cam_version"]) & 0xFF
        r[59] = (int_value(cfg["cam_revision"]) & 0xF) << 4

    def put_counter(self, r, offset, value):
        put_u64_words(r, offset, value)

    # ---- services (the signed ones get a request whose signature checked)

    def on_ca_read(self, sock, peer, data):
        """66 bytes: the command word, the 16 program numbers, their 16 states."""
        return self.reply("ca_read", sock, peer, bytes(data[:2]) + bytes(self.tables["ca"]) +
                          bytes(self.tables["ca_states"]))

    def on_fixed_keys_write(self, sock, peer, data):
        """The 640 bytes after the command word arrive enciphered; they are
        kept in clear."""
        self.tables["fixed_keys"] = bytearray(
            fixed_keys_decrypt(self.transfer_key, self.transfer_addend, bytes(data[2:642])))
        self.write_state()
        return self.reply("fixed_keys_write", sock, peer, self.echo(data))

    def on_cipher_saber_write(self, sock, peer, data):
        """00 01: a new key (bytes 2-65) and the settings; 00 02: the settings
        (version byte 66, iterations byte 67)."""
        service = "cipher_saber_key" if data[1] == 0x01 else "cipher_saber_settings"
        if data[1] == 0x01:
            self.tables["cipher_saber_key"] = bytes(data[2:66])
        self.tables["cipher_saber"] = bytes(data[66:68])
        self.write_state()
        return self.reply(service, sock, peer, self.echo(data))

    def on_cipher_saber_read(self, sock, peer, data):
        """90 bytes: the command word, 64 zero bytes (the key is never read
        back), version, iterations, 22 zero bytes."""
        return self.reply("cipher_saber_read", sock, peer,
                          bytes(data[:2]) + bytes(64) + bytes(self.tables["cipher_saber"]) + bytes(FRAME_TAIL))

    def on_rf(self, sock, peer, data):
        self.rf = {"symbol_rate": u16(data, 0), "lband_tenths": u16(data, 2), "control": data[4],
                   "byte5": data[5], "lo": s16(data, 6)}
        self.write_state()
        return self.reply("rf", sock, peer, self.echo(data))

class T6Receiver(TPlusReceiver):
    PORTS = tplus_ports(39316)


class T4PlusReceiver(TPlusReceiver):
    PORTS = tplus_ports(39318)
    SHIFT = 2
    RF_BYTE5 = 8
    DVBS2_BIT = False

    def put_versions(self, r):
        """Bytes 58-59: the RF firmware version, whose high byte is also the
        CAM and FPGA version and bits 4-7 of the low byte their revision."""
        if "firmware" not in (self.cfg.get("status") or {}):
            r[58] = int_value(self.cfg["fpga_version"]) & 0xFF
            r[59] = (int_value(self.cfg["fpga_revision"]) & 0xF) << 4

    def put_counter(self, r, offset, value):
        """Four words, or two 32-bit halves up to DSP byte 0x47."""
        if r[33] > 0x47:
            put_u64_words(r, offset, value)
        else:
            value &= (1 << 64) - 1
            r[offset:offset + 4] = (value & 0xFFFFFFFF).to_bytes(4, "big")
            r[offset + 4:offset + 8] = (value >> 32).to_bytes(4, "big")


FAMILIES = [
    Family("t6", T6Receiver, models=T6_MODELS, status=StatusLayout(424, 34, fields=T6_STATUS_FIELDS)),
    Family("t4plus", T4PlusReceiver, models=T4PLUS_MODELS,
           status=StatusLayout(426, 34, fields=T4PLUS_STATUS_FIELDS)),
]
