"""The TJ8 family of the simulated receivers (rxsim.py), on simcore: the
model T8N.

It answers on the configuration ports of its own address, each message
picked by its port and, where a port takes a write and a read, by the
command word (00 02 write, 00 01 read).  Every request must carry a valid
signature made from the MAC address and the current password (checked with
hashlib), else it gets no answer.  It keeps every table it is sent and
answers each read with it; its status packet (130 bytes, the answer to
"GGHHII" on 8209 and its broadcasts) reports its RF and LAN settings and the
"status" fields.

  port   name          request (bytes)                    answer
  6519   pid           00 02 PID table (64)               echo
                       00 01 read (64; also the login)    00 01 + table (64)
  6488   ca            00 02 CA programs (56)             echo
                       00 01 read (56)                    00 01 + programs + states (66)
  6482   pat           00 02 mini-PAT (88) / 00 01 (88)   echo / 00 01 + table (88)
  39319  cam_watchdog  00 02 interval (26) / 00 01 (26)   echo / 00 01 + interval (26)
  8226   fixed_keys    00 02 keys (664; entries           echo / 00 01 + the keys as
                       deciphered) / 00 01 (664)          deciphered (664)
  39316  ip_remap      00 02 rules (282) / 00 01 (282)    echo / 00 01 + rules (282)
  6531   rf            RF settings, no command word (40)  echo
  6517   network       LAN settings (46)                  echo; then every socket
                                                          moves to the new address
  8208   password      password change (38: TEA under     echo
                       the transfer key, signed with the
                       new password)
  39321  reset         reset command code (26)            echo; then --reset-silence-ms
"""

import simcore

from simcore import Family, Port, Service, StatusLayout
from simwire import (
    build_generic_status, command_codes, fixed_keys_decrypt, int_value, ip_bytes, ip_text, put_forwarding,
    put_u16, put_u64_words, remap_from_config, remap_state, rf_from_config, rf_state, u16)

WRITE = 0x0002
READ = 0x0001

# Status measurements: {name: (offset, width)}, big-endian (negative values
# as two's complement).
STATUS_FIELDS = {
    "lnb_state": (52, 2), "lock": (54, 2), "frequency_offset": (56, 2), "locked_symbol_rate": (58, 2),
    "signal_type": (62, 2), "code_rate": (64, 2), "modcod": (66, 2), "pilot": (70, 2),
    "frame_length": (72, 2), "spectral_inversion": (76, 2), "signal_dbm": (78, 2),
    "carrier_to_noise": (80, 2), "errors": (82, 4), "ethernet_transmit": (86, 2),
    "ethernet_dropped": (88, 2), "ethernet_receive": (90, 2), "ethernet_errors": (92, 2),
    "dvb_accepted": (94, 2), "sync_loss": (96, 2), "uncorrectables": (98, 2), "dvb_clear": (100, 2),
    "dvb_scrambled": (102, 2), "cam_status": (105, 1),
}
# 64-bit counters, four words, least significant first.
STATUS_COUNTERS = {"total_dvb_packets": 106, "total_ethernet_out": 114, "total_uncorrectable": 122}

# Table name: (port, name, write length, reply length).
TABLES = {
    "pid": (6519, 64, 64),
    "ca": (6488, 56, 66),
    "pat": (6482, 88, 88),
    "cam_watchdog": (39319, 26, 26),
    "fixed_keys": (8226, 664, 664),
    "ip_remap": (39316, 282, 282),
}


def table_port(name):
    number, length, _reply = TABLES[name]
    return Port(name, number, words={
        WRITE: Service(name, "on_" + name if name in ("ca", "fixed_keys") else "on_write", (length,)),
        READ: Service(name + "_read", "on_read", (length,)),
    })


def pid_from_config(pid):
    """The PID table as kept: 2 mode, 4 stream address, 2 stream port, 16 PIDs."""
    pid = pid or {}
    b = bytearray(40)
    put_forwarding(b, pid)
    pids = list(pid.get("pids") or [])
    for i in range(16):
        put_u16(b, 8 + 2 * i, int_value(pids[i]) if i < len(pids) else 8191)
    return b


def words_from_config(values, count):
    b = bytearray(2 * count)
    for i, v in enumerate(list(values or [])[:count]):
        put_u16(b, 2 * i, int_value(v))
    return b


def words_state(b):
    return [u16(b, i) for i in range(0, len(b), 2)]


class TJ8Receiver(simcore.Receiver):
    DEFAULTS = {
        "rf": {},
        "pid": {},
        "ca": {},
        "pat": [],
        "cam_watchdog": 0,
        "remap": {},
    }
    PORTS = [table_port(name) for name in TABLES] + [
        Port("rf", 6531, service=Service("rf", "on_rf", (40,))),
        Port("network", 6517, service=Service("network", "on_network", (46,))),
        Port("password", 8208, service=Service("password", "on_password", (38,), signed=False)),
        Port("reset", 39321, service=Service("reset", "on_reset", (26,))),
    ]
    STATUS_FIELDS = tuple(STATUS_COUNTERS)

    def __init__(self, cfg, family, code, families):
        super().__init__(cfg, family, code, families)
        self.reset_code = command_codes()[0]

    def initial_tables(self):
        cfg = self.cfg
        ca = cfg["ca"] or {}
        pat = bytearray(64)
        for i, entry in enumerate(list(cfg["pat"] or [])[:16]):
            put_u16(pat, 4 * i, int_value(entry.get("number", 0)))
            put_u16(pat, 4 * i + 2, int_value(entry.get("pmt_pid", 0)))
        cam = bytearray(2)
        put_u16(cam, 0, int_value(cfg["cam_watchdog"]))
        return {"rf": rf_from_config(cfg["rf"]), "pid": pid_from_config(cfg["pid"]),
                "ca": words_from_config(ca.get("programs"), 16), "ca_status": words_from_config(ca.get("status"), 16),
                "pat": pat, "cam_watchdog": cam, "fixed_keys": bytearray(640),
                "ip_remap": remap_from_config(cfg["remap"], False)}

    def family_state(self):
        t = self.tables
        pid = t["pid"]
        keys = [{"pid": u16(t["fixed_keys"], 10 * i) & 0x1FFF, "odd": (u16(t["fixed_keys"], 10 * i) >> 13) & 1,
                 "key": bytes(t["fixed_keys"][10 * i + 2:10 * i + 10]).hex()} for i in range(64)]
        return {
            "rf": rf_state(t["rf"]),
            "pid": {"mode": u16(pid, 0), "stream_ip": ip_text(pid, 2), "stream_port": u16(pid, 6),
                    "pids": words_state(pid[8:40])},
            "ca": {"programs": words_state(t["ca"])},
            "pat": [{"number": u16(t["pat"], 4 * i), "pmt_pid": u16(t["pat"], 4 * i + 2)} for i in range(16)],
            "cam_watchdog": u16(t["cam_watchdog"], 0),
            "fixed_keys": keys,
            "remap": remap_state(t["ip_remap"], False),
            "unicast_status_ip": self.unicast_status_ip,
            "unicast_status_port": self.unicast_status_port,
            "status_port": self.status_port,
        }

    def status_packet(self):
        """The 130-byte status packet: identity, LAN and RF settings as kept,
        and the measurements of "status"."""
        cfg = self.cfg
        r = build_generic_status(cfg, self.mac, self.code, STATUS_FIELDS)
        if len(r) < 130:
            return r
        values = cfg.get("status") or {}
        r[0] = int_value(cfg["cam_version"]) & 0xFF
        r[1] = (int_value(cfg["cam_revision"]) & 0x0F) << 4
        r[2] = int_value(cfg["fpga_version"]) & 0xFF
        r[3] = int_value(cfg["fpga_revision"]) & 0xFF
        r[14:18] = ip_bytes(self.netmask)
        r[18:22] = ip_bytes(self.gateway)
        r[22:26] = ip_bytes(self.unicast_status_ip)
        put_u16(r, 26, self.unicast_status_port)
        put_u16(r, 28, self.status_port)
        rf = self.tables["rf"]
        r[30:32] = rf[2:4]
        if cfg.get("status_byte33") is None:
            r[33] = ((int_value(cfg["dsp_version"]) & 0x0F) << 4) | (int_value(cfg["dsp_revision"]) & 0x0F)
        r[34:36] = rf[6:8]
        r[36:38] = rf[0:2]
        r[38] = rf[4]
        r[39] = rf[5]
        r[41] = rf[9] & 3
        r[42:44] = rf[10:12]
        r[44:50] = rf[12:18]
        r[104] = (r[104] & ~4) | (4 if self.net_flags & 4 else 0)
        for name, off in STATUS_COUNTERS.items():
            if name in values:
                put_u64_words(r, off, int_value(values[name]))
        return r

    # ---- the table ports

    def on_write(self, sock, peer, data):
        name = self.arrival.name
        self.tables[name] = bytearray(data[2:len(data) - 22])
        self.write_state()
        return self.reply(name, sock, peer, self.echo(data))

    def on_ca(self, sock, peer, data):
        return self.on_write(sock, peer, data)

    def on_fixed_keys(self, sock, peer, data):
        """The entries are enciphered for transfer: kept deciphered."""
        self.tables["fixed_keys"] = bytearray(fixed_keys_decrypt(self.transfer_key, self.transfer_addend,
                                                                 bytes(data[2:642])))
        self.write_state()
        return self.reply("fixed_keys", sock, peer, self.echo(data))

    def on_read(self, sock, peer, data):
        name = self.arrival.name
        _port, _length, reply_length = TABLES[name]
        table = bytes(self.tables[name])
        if name == "ca":
            table += bytes(self.tables["ca_status"])
        r = bytearray(reply_length)
        r[0:2] = data[0:2]
        r[2:2 + len(table)] = table[:reply_length - 2]
        return self.reply(name + "_read", sock, peer, r)

    # ---- the messages without a command word

    def on_rf(self, sock, peer, data):
        self.tables["rf"] = bytearray(data[0:18])
        self.write_state()
        return self.reply("rf", sock, peer, self.echo(data))

    def on_network(self, sock, peer, data):
        """LAN settings, 46 bytes: 0 4 address, 4 4 mask, 8 4 gateway,
        12 4 unicast status address, 16 2 unicast status port, 18 2 status
        port, 20 2 IGMP (4 on), 24 2 random, 26 20 signature."""
        self.netmask = ip_text(data, 4)
        self.gateway = ip_text(data, 8)
        self.unicast_status_ip = ip_text(data, 12)
        self.unicast_status_port = u16(data, 16)
        self.status_port = u16(data, 18)
        self.net_flags = (self.net_flags & ~4) | (4 if u16(data, 20) & 4 else 0)
        close_replaced = self.move_network(ip_text(data, 0))
        self.write_state()
        return self.reply("network", sock, peer, self.echo(data), after=close_replaced)

    def on_password(self, sock, peer, data):
        """Password change, 38 bytes: 0 8 TEA(transfer key): MAC address,
        two zero bytes; 8 8 TEA(transfer key): new password, zero padded;
        16 2 random; 18 20 signature over bytes 0-17 before enciphering,
        keyed with the MAC address and the new password."""
        return self.change_password(sock, peer, data, 0)

    def on_reset(self, sock, peer, data):
        if bytes(data[0:4]) != self.reset_code:
            return "bad-request"

        def rebooted():
            self.restarted()
            self.write_state()
        return self.reply("reset", sock, peer, self.echo(data), after=rebooted)


FAMILIES = [Family("tj8", TJ8Receiver, models={"T8N": 144}, status=StatusLayout(130, 4, fields=STATUS_FIELDS))]
