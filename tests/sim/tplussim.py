"""The TPlus family of the simulated receivers (rxsim.py), on simcore: the T6
models (424-byte status packet) and the T4-plus models (426 bytes).

A TPlus receiver listens on the nineteen configuration ports of the family on
its own address and answers the status poll "GGHHII" on port 8209 with a
status packet that shows the settings it holds.  Every message but the poll
and the password change carries its signature in its last 20 bytes, keyed
with the MAC address and the password (checked with hashlib); a bad one gets
no answer.  The messages without a command word are told apart by their port:

  port   name           request (bytes)                       answer
  6519   pid            00 01 PID table read / login (248)    00 01 + table + 22 zero bytes
                        00 02 PID table write (248)           echo
  6517   network        LAN settings (46)                     echo; then every socket
                                                              moves to the new address
  6531   rf             RF and LNB settings (30)              echo
  8208   password       password change (38; blocks 0-7 and  echo; the new password
                        8-15 TEA-enciphered with the          holds from then on
                        transfer key, signed with the new
                        password)
  8209   poll           GGHHII                                status packet
  39321  reset          reset (26: the reset command code     echo; then silent for
                        in bytes 0-3)                         --reset-silence-ms
  6482 6488 6532 8197 8226 39316 (39318 on the T4-plus models) 39317 39318 39319 39314
  39315 39065 8193: bound, no service yet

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

With "query_answer": "status" the query by address (UDP 8264) is answered
with the status packet instead of the 40-byte DiscoveryReply.
"""

import simcore

from simcore import Family, Port, Service, StatusLayout
from simwire import (
    command_codes, int_value, ip_bytes, ip_text, put_u16, put_u64_words, rf_from_config, s16, u16)

T6_MODELS = {"T6": 112, "R6UVE": 113, "T6CA": 114, "R6IDERO": 115, "Z6IRODAZU": 120, "Z6ARUVAVE2": 121,
             "Z6UDOVORADUZ": 122, "T6FK": 116, "D6ODURO": 117, "T6J": 119}
T4PLUS_MODELS = {"T4CA": 103, "D4OZADE": 105, "T4FK": 107, "T4PLUS": 105, "D4IROVI": 102, "Z4IZIZO": 106,
                 "D4OZEZEVI": 104, "T4IPREMAP": 108}

PID_LENGTH = 248
PID_PAYLOAD = PID_LENGTH - 24          # between the command word and random + signature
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


def tplus_ports(ip_remap_port):
    """The nineteen configuration ports; on the T4-plus models the IP remap
    rules use the program names' port, bound once."""
    unused = [("pat", 6482), ("ca", 6488), ("unused_6532", 6532), ("unused_8197", 8197), ("fixed_keys", 8226),
              ("ip_remap", ip_remap_port), ("factory_reset", 39317), ("cam_watchdog", 39319),
              ("stream_info", 39314), ("vprogram", 39315), ("cipher_saber", 39065), ("cs_server", 8193)]
    if ip_remap_port != 39318:
        unused.append(("program_names", 39318))
    ports = [
        Port("pid", 6519, words={
            0x0001: Service("pid_read", "on_pid_read", (PID_LENGTH,)),
            0x0002: Service("pid_write", "on_pid_write", (PID_LENGTH,)),
        }),
        Port("network", 6517, service=Service("network", "on_network", (46,))),
        Port("rf", 6531, service=Service("rf", "on_rf", (30,))),
        Port("password", 8208, service=Service("password", "on_password", (38,), signed=False)),
        Port("poll", "poll_port", poll=True),
        Port("reset", 39321, service=Service("reset", "on_reset", (26,))),
    ]
    ports.extend(Port(name, number) for name, number in unused)
    return ports


class TPlusReceiver(simcore.Receiver):
    """What both generations do; the subclasses give the layout of their
    status packet (SHIFT: 2 when the fields from byte 82 on sit 2 bytes
    later) and the byte 5 of their RF message."""

    DEFAULTS = {
        "rf": {},
        "query_answer": "discovery",
        "unicast_status_ip": "0.0.0.0",
        "unicast_status_port": 0,
        "status_port": 0,
        "pid": {},
    }
    OPTIONS = [
        ("query-answer", str, "TPlus: answer the query by address with: discovery (40 bytes) or status"),
    ]
    STATUS_FIELDS = tuple(COUNTERS)
    SHIFT = 0
    RF_BYTE5 = 0
    DVBS2_BIT = True

    def __init__(self, cfg, family, code, families):
        self.reset_code = command_codes()[0]
        super().__init__(cfg, family, code, families)
        rf = rf_from_config(cfg["rf"])
        control = rf[4] & 0x7F
        if self.DVBS2_BIT and ((rf[5] >> 1) & 3) == 2:
            control |= 0x80
        self.rf = {"symbol_rate": u16(rf, 0), "lband_tenths": u16(rf, 2), "control": control,
                   "byte5": self.RF_BYTE5, "lo": s16(rf, 6)}
        self.unicast_ip = cfg["unicast_status_ip"]
        self.unicast_port = int_value(cfg["unicast_status_port"])
        self.status_port = int_value(cfg["status_port"])

    # ---- tables and state

    def initial_tables(self):
        pid = self.cfg["pid"] or {}
        b = bytearray(PID_PAYLOAD)
        words = list(pid.get("words", [])) + [0x1FFF] * 32
        masks = list(pid.get("masks", [])) + [0] * 32
        for i in range(32):
            put_u16(b, 4 * i, int_value(words[i]))
            put_u16(b, 2 + 4 * i, int_value(masks[i]))
        for j, dest in enumerate((pid.get("destinations") or [])[:16]):
            b[128 + 6 * j:132 + 6 * j] = ip_bytes(dest.get("ip", "0.0.0.0"))
            put_u16(b, 132 + 6 * j, int_value(dest.get("port", 0)))
        return {"pid": b}

    def family_state(self):
        pid = self.tables["pid"]
        return {
            "rf": dict(self.rf),
            "unicast_status_ip": self.unicast_ip,
            "unicast_status_port": self.unicast_port,
            "status_port": self.status_port,
            "pid": {"words": [u16(pid, 4 * i) for i in range(32)],
                    "masks": [u16(pid, 2 + 4 * i) for i in range(32)],
                    "destinations": [{"ip": ip_text(pid, 128 + 6 * j), "port": u16(pid, 132 + 6 * j)}
                                     for j in range(16)]},
        }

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
        r[52:56] = ip_bytes(self.unicast_ip)
        put_u16(r, 56, self.unicast_port)
        put_u16(r, 60, self.rf["symbol_rate"])
        put_u16(r, 62, self.rf["lband_tenths"])
        # Bit 7: DVB-S2 on the T6 models, the LNB fault on the T4-plus models.
        r[64] = self.rf["control"] if self.DVBS2_BIT else (r[64] & 0x80) | (self.rf["control"] & 0x7F)
        igmp = self.late(98)
        r[igmp] = (r[igmp] & ~0x04) | (0x04 if self.net_flags & 4 else 0)
        put_u16(r, self.late(132), self.status_port)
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

    def discovery_reply(self):
        if self.cfg["query_answer"] == "status":
            return self.status_packet()
        return simcore.Receiver.discovery_reply(self)

    # ---- services (the signed ones get a request whose signature checked)

    def on_pid_read(self, sock, peer, data):
        return self.reply("pid_read", sock, peer, bytes(data[:2]) + bytes(self.tables["pid"]) + bytes(FRAME_TAIL))

    def on_pid_write(self, sock, peer, data):
        return self.store_table("pid_write", "pid", sock, peer, data)

    def on_rf(self, sock, peer, data):
        self.rf = {"symbol_rate": u16(data, 0), "lband_tenths": u16(data, 2), "control": data[4],
                   "byte5": data[5], "lo": s16(data, 6)}
        self.write_state()
        return self.reply("rf", sock, peer, self.echo(data))

    def on_network(self, sock, peer, data):
        self.netmask = ip_text(data, 4)
        self.gateway = ip_text(data, 8)
        self.unicast_ip = ip_text(data, 12)
        self.unicast_port = u16(data, 16)
        self.status_port = u16(data, 18)
        self.net_flags = u16(data, 20)
        close_replaced = self.move_network(ip_text(data, 0))
        self.write_state()
        return self.reply("network", sock, peer, self.echo(data), after=close_replaced)

    def on_reset(self, sock, peer, data):
        if bytes(data[:4]) != self.reset_code:
            return "bad-request"
        return self.reply("reset", sock, peer, self.echo(data), after=self.restarted)

    def on_password(self, sock, peer, data):
        return self.change_password("password", sock, peer, data, 0)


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
