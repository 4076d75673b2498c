"""The T4J receiver and the legacy broadcasters of the simulated receivers
(rxsim.py), on simcore.

A T4J answers the query by address (its DiscoveryReply, or the status packet
with --query-answer status), the status poll "GGHHII" on 8209 with its
180-byte status packet, and its signed messages on the ports of its own
address; a request with a bad signature gets no answer.  It keeps its PID
table, RF and LAN settings and reports them in the status packet; after a
network message every socket moves to the new address.

  port   service    request (bytes)          answer
  6519   pid_read   00 01 read (24)          56 bytes: 00 01, the 16 PID words,
                    (also the login)         22 zero bytes
         pid        00 02 write (56)         echo; the 16 words are kept
  6531   rf         RF and LNB (30)          echo
  6517   network    LAN settings (48)        echo; every socket moves
  8208   password   password change (36)     echo; the new password is kept
  39321  reset      reset command code (26)  echo (then --reset-silence-ms)

A legacy receiver (G4, G4V, T4V, T4V21, T4V3) answers nothing: it only
broadcasts its status packet (--status-broadcast-port), 64 bytes with its
marker at byte 32 and its MAC address at bytes 48-53.
"""

import simcore

from simcore import Family, Port, Service, StatusLayout
from simwire import (
    build_generic_status, command_codes, int_value, ip_bytes, ip_text, put_u16, rf_from_config, s16, u16)

T4J_MODELS = {"T4J": 85}
LEGACY_MODELS = {"T4V21": 50, "T4V3": 51, "G4": 67, "T4V": 52, "G4V": 68}

# The status fields a test sets ("status": {...} or --status NAME=VALUE),
# big-endian at their offsets of the 180-byte packet.  The settings the
# receiver keeps (addresses, ports, RF, IGMP) are written over them.
T4J_STATUS_FIELDS = {
    "rf_firmware": (60, 2), "code_rate": (67, 1), "agc": (68, 1), "lock": (69, 1),
    "ber_mantissa": (70, 3), "ber_exponent": (73, 1), "uncorrectables": (74, 1), "gain": (75, 1),
    "eth_sent": (86, 2), "eth_dropped": (88, 2), "eth_received": (90, 2), "eth_rx_errors": (92, 2),
    "eth_tx_errors": (94, 2), "dvb_accepted": (96, 2), "lock_losses": (98, 2), "sync_losses": (100, 2),
    "total_dvb": (144, 8), "total_dvb_errors": (152, 8), "total_eth_out": (160, 8),
    "total_uncorrectable": (168, 8),
}

FREE_PID = 8191


def pid_words(pids):
    """The 32 bytes of a PID table: 0x1FFF for a free entry, else the PID
    with bit 0x2000 set."""
    b = bytearray(32)
    pids = list(pids or [])[:16]
    pids += [FREE_PID] * (16 - len(pids))
    for i, pid in enumerate(pids):
        pid = int_value(pid)
        put_u16(b, 2 * i, 0x1FFF if pid == FREE_PID else (pid & 0x1FFF) | 0x2000)
    return b


def rf_fields(rf):
    """RF settings as the RF message carries them, 8 bytes:
         0  2  symbol rate          2  2  L-band frequency x 10
         4  1  LNB control: bit 0 power, 1 polarity, 2 band, 3 high voltage,
               4 long line           5  1  8
         6  2  LO frequency (s16; negative: carrier below the LO)"""
    b = bytearray(rf_from_config(rf)[:8])
    b[5] = 8
    return b


class T4JReceiver(simcore.Receiver):
    DEFAULTS = {
        "rf": {},
        "pids": [],
    }
    PORTS = [
        Port("pid", 6519, words={
            0x0001: Service("pid_read", "on_pid_read", (24,)),
            0x0002: Service("pid", "on_pid_write", (56,)),
        }),
        Port("rf", 6531, service=Service("rf", "on_rf", (30,))),
        Port("network", 6517, service=Service("network", "on_network", (48,))),
        Port("password", 8208, service=Service("password", "on_password", (36,), signed=False)),
        Port("reset", 39321, service=Service("reset", "on_reset", (26,))),
    ]

    def initial_tables(self):
        return {"pid": pid_words(self.cfg["pids"]), "rf": rf_fields(self.cfg["rf"])}

    def family_state(self):
        pid = self.tables["pid"]
        rf = self.tables["rf"]
        return {
            "pid": [FREE_PID if u16(pid, 2 * i) == 0x1FFF else u16(pid, 2 * i) & 0x1FFF for i in range(16)],
            "pid_words": bytes(pid).hex(),
            "rf": {"symbol_rate": u16(rf, 0), "lband_tenths": u16(rf, 2), "lnb_byte": rf[4], "byte5": rf[5],
                   "lo": s16(rf, 6)},
            "unicast_status_ip": self.unicast_status_ip,
            "unicast_status_port": self.unicast_status_port,
            "status_port": self.status_port,
        }

    def status_packet(self):
        """The 180-byte status packet: the status fields, then what the
        receiver keeps (numbers big-endian):
            33  1  DSP version (bits 4-7) and revision (bits 0-3)
            44  4  subnet mask          48  4  default gateway
            52  4  unicast status address
            56  2  unicast status port  62  2  symbol rate
            64  2  L-band x 10          66  1  LNB control
           103  1  bit 2 IGMP (net flags 4)
           176  2  broadcast status port
           178  2  LO frequency (s16)"""
        cfg = self.cfg
        r = build_generic_status(cfg, self.mac, self.code, T4J_STATUS_FIELDS)
        if cfg.get("status_byte33") is None:
            r[33] = ((int_value(cfg["dsp_version"]) & 0xF) << 4) | (int_value(cfg["dsp_revision"]) & 0xF)
        rf = self.tables["rf"]
        r[44:48] = ip_bytes(self.netmask)
        r[48:52] = ip_bytes(self.gateway)
        r[52:56] = ip_bytes(self.unicast_status_ip)
        put_u16(r, 56, self.unicast_status_port)
        r[62:66] = rf[0:4]
        r[66] = rf[4]
        r[103] = (r[103] & ~0x04) | (0x04 if self.net_flags & 4 else 0)
        put_u16(r, 176, self.status_port)
        r[178:180] = rf[6:8]
        return r

    def on_pid_read(self, sock, peer, data):
        return self.reply("pid_read", sock, peer, bytes(data[:2]) + bytes(self.tables["pid"]) + bytes(22))

    def on_pid_write(self, sock, peer, data):
        return self.store_table("pid", "pid", sock, peer, data)

    def on_rf(self, sock, peer, data):
        """RF and LNB settings, 30 bytes: the 8 bytes of rf_fields, random
        (8-9), signature over bytes 0-9 (10-29)."""
        self.tables["rf"] = bytearray(data[:8])
        self.write_state()
        return self.reply("rf", sock, peer, self.echo(data))

    def on_network(self, sock, peer, data):
        """LAN settings, 48 bytes: 0 4 address, 4 4 mask, 8 4 gateway,
        12 2 unicast status port, 14 4 unicast status address, 18 2 broadcast
        status port, 20 2 flags (4 IGMP), 22 4 zero, 26 2 random,
        28 20 signature."""
        self.netmask = ip_text(data, 4)
        self.gateway = ip_text(data, 8)
        self.unicast_status_port = u16(data, 12)
        self.unicast_status_ip = ip_text(data, 14)
        self.status_port = u16(data, 18)
        self.net_flags = u16(data, 20)
        close_replaced = self.move_network(ip_text(data, 0))
        self.write_state()
        return self.reply("network", sock, peer, self.echo(data), after=close_replaced)

    def on_password(self, sock, peer, data):
        """Password change, 36 bytes: TEA blocks at 0 (MAC, two zero bytes)
        and 8 (new password), signature over bytes 0-15 (16-35); no random."""
        return self.change_password(sock, peer, data, 0)

    def on_reset(self, sock, peer, data):
        """Reset, 26 bytes: the reset command code (0-3), random (4-5),
        signature over bytes 0-5 (6-25).  Another code gets no answer."""
        reset_code, _ = command_codes()
        if bytes(data[:4]) != reset_code:
            return "bad-request"
        return self.reply("reset", sock, peer, self.echo(data), after=self.restarted)


class LegacyReceiver(simcore.Receiver):
    """Answers nothing; only its status broadcasts are heard."""

    def __init__(self, cfg, family, code, families):
        cfg["query"] = False
        cfg["broadcast"] = False
        super().__init__(cfg, family, code, families)


FAMILIES = [
    Family("t4j", T4JReceiver, models=T4J_MODELS, status=StatusLayout(180, 34, fields=T4J_STATUS_FIELDS)),
    Family("legacy", LegacyReceiver, models=LEGACY_MODELS, status=StatusLayout(64, 48), generic_poll=False),
]
