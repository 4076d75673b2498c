"""The T8 family of the simulated receivers (rxsim.py), on simcore.

A T8 receiver answers its command protocol on one command port of its own
address: probe, signed status poll (the login), reset, factory reset,
password change, RF and network settings (moving to a new address or port),
video programs, remap rules, stream information, SDT sections and the CAM
requests.  It keeps every table it was sent and answers the read requests
with them.  Every request but the probe must carry a valid signature made
from the MAC address and the current password, else it gets no answer.

With --firmware-download a reset puts it into download mode (fwsim.py).
"""

import fwsim
import simcore

from simcore import DISCOVERY, Family, Port, Service, StatusLayout, table_read, table_write
from simwire import (
    GROUP_CAM, GROUP_CONFIG, T8_STATUS_DEFAULTS, build_sdt_reply, build_stream_info, build_t8_status,
    int_value, ip_bytes, ip_text, put_u16, remap_from_config, remap_state, rf_from_config, rf_state,
    u16, vprogram_from_config, vprogram_state)

T8_MODELS = {
    "T8": 0x0001, "T8CA": 0x0101, "T8S2": 0x0002, "T8S2CA": 0x0102,
    "T8V": 0x0011, "T8VCA": 0x0111, "T8VS2": 0x0012, "T8VS2CA": 0x0112,
    "T8D": 0x0202, "T8E": 0x0402, "T8R": 0x0602, "T8M": 0x0812, "T8MCA": 0x0912,
}
# Models whose remap table has the multicast form (gateway, ports, source remap).
T8_MIP_MODELS = {0x0812, 0x0912}

# T8 commands of group 0x80: number -> (name, request length(s)).
T8_COMMANDS = {
    0: ("rf", (42,)),
    1: ("network", (40,)),
    2: ("status", (24,)),
    3: ("password", (40,)),
    4: ("factory_reset", (24,)),
    5: ("stream_info", (28,)),
    6: ("vprogram", (512,)),
    7: ("vprogram_read", (24,)),
    8: ("program_names", (28,)),
    9: ("remap", "remap_lengths"),
    10: ("remap_read", (24,)),
    11: ("reset", (24,)),
    12: ("probe", (24,)),
    13: ("rf_read", (24,)),
    14: ("network_read", (24,)),
}
# CAM requests of group 0x00.
CAM_COMMANDS = {5: "cam_read_mmi", 6: "cam_send_mmi", 7: "cam_product_info"}


def command_service(name, lengths):
    """The Service of one T8 command: a table write or read, the probe and the
    password change (which check their requests themselves), or the method
    cmd_NAME of a signed command."""
    tables = {"rf": "rf", "vprogram": "vprogram", "remap": "remap"}
    if name in tables:
        return table_write(name, tables[name], lengths)
    if name.endswith("_read") and name[:-5] in tables:
        return table_read(name, tables[name[:-5]], lengths)
    if name == "probe":
        return Service(name, "cmd_probe", lengths, signed=False, kind=DISCOVERY)
    if name == "password":
        return Service(name, "cmd_password", lengths, signed=False)
    return Service(name, "cmd_" + name, lengths)


def command_words():
    words = {(GROUP_CONFIG << 8) | n: command_service(name, lengths) for n, (name, lengths) in T8_COMMANDS.items()}
    for n, name in CAM_COMMANDS.items():
        words[(GROUP_CAM << 8) | n] = command_service(name, (1050,))
    return words


def sdt_reply_with_faults(sdt, wanted):
    """The SDT reply for the wanted section, with two test faults of the
    "sdt" table: "missing" (section numbers answered with section 0 instead)
    and "section_size" (a value written over the section size, bytes 10-11)."""
    missing = [int_value(n) for n in (sdt.get("missing") or [])]
    r = build_sdt_reply(sdt, 0 if wanted in missing else wanted)
    if sdt.get("section_size") is not None:
        put_u16(r, 10, int_value(sdt["section_size"]))
    return r


class T8Receiver(simcore.Receiver):
    DEFAULTS = {
        "status_hex": None,
        "rf": {},
        "vprogram": {},
        "remap": {},
        "remap_form": "auto",
        "stream_info": {},
        "stream_info_length": 217,
        "sdt": {},
        "cam_reply_hex": "",
        "firmware_download": False,
        "firmware_image_size": None,
        "firmware_bad_crc_block": None,
    }
    OPTIONS = [
        ("status-hex", str, "T8 status reply as hex (replaces the fields)"),
        ("remap-form", str, "remap table form: auto, ip, mip"),
        ("stream-info-length", int, "length of the stream information reply (default 217)"),
        ("cam-reply-hex", str, "payload of the CAM replies as hex"),
        ("firmware-image-size", int, "firmware download: the code size that completes it"),
        ("firmware-bad-crc-block", int, "firmware download: answer this block with a checksum error"),
    ]
    FLAGS = [
        ("firmware-download", "firmware_download", True, "after a reset, take a firmware download"),
    ]
    PORTS = [Port("command", "command_port", words=command_words(), before="firmware_datagram", reuse=True)]
    NUMBERED_SERVICES = {n: name for n, (name, _lengths) in T8_COMMANDS.items()}
    STATUS_FIELDS = tuple(T8_STATUS_DEFAULTS)

    def __init__(self, cfg, family, code, families):
        remap_form = cfg["remap_form"]
        self.mip = (code in T8_MIP_MODELS) if remap_form == "auto" else remap_form == "mip"
        self.firmware = None
        super().__init__(cfg, family, code, families)

    def initial_tables(self):
        cfg = self.cfg
        return {"rf": rf_from_config(cfg["rf"]), "vprogram": vprogram_from_config(cfg["vprogram"]),
                "remap": remap_from_config(cfg["remap"], self.mip)}

    def family_state(self):
        return {"rf": rf_state(self.tables["rf"]), "vprogram": vprogram_state(self.tables["vprogram"]),
                "remap": remap_state(self.tables["remap"], self.mip)}

    def remap_lengths(self):
        return (442,) if self.mip else (282,)

    def firmware_datagram(self, sock, peer, data):
        """While a firmware download runs: its verdict, or None when the
        datagram is a normal command (the download is then over)."""
        if self.firmware is None:
            return None
        verdict = self.firmware.handle(sock, peer, data)
        if verdict is None or self.firmware.over:
            self.firmware = None
            self.quick_query = True
            self.write_state()
        return verdict

    # ---- T8 commands (the signed ones get a request whose signature checked)

    def cmd_probe(self, sock, peer, data):
        return self.answer_discovery("probe", sock, peer, data)

    def cmd_status(self, sock, peer, data):
        return self.reply("status", sock, peer, build_t8_status(self.cfg["status"], self.cfg["status_hex"]))

    def cmd_reset(self, sock, peer, data):
        def rebooted():
            self.restarted()
            if self.cfg["firmware_download"]:
                self.firmware = FirmwareDownload(self.cfg, sock)
            self.write_state()
        return self.reply("reset", sock, peer, self.echo(data), after=rebooted)

    def cmd_factory_reset(self, sock, peer, data):
        self.restore_factory()
        return self.reply("factory_reset", sock, peer, self.echo(data))

    def cmd_password(self, sock, peer, data):
        """Password change, 40 bytes:
             0  2  0x80 0x03
             2  8  TEA(transfer key): MAC address, two zero bytes
            10  8  TEA(transfer key): new password, zero padded
            18  2  random
            20 20  signature over bytes 0-19 before enciphering, keyed with
                   the MAC address and the new password"""
        return self.change_password(sock, peer, data, 2)

    def cmd_network(self, sock, peer, data):
        """Network settings, 40 bytes: 2 4 address, 6 4 mask, 10 4 gateway,
        14 2 command port, 16 2 flags (4 IGMP, 2 DHCP), 18 2 random,
        20 20 signature."""
        self.netmask = ip_text(data, 6)
        self.gateway = ip_text(data, 10)
        self.net_flags = u16(data, 16)
        close_replaced = self.move_network(ip_text(data, 2), {"command_port": u16(data, 14)})
        self.write_state()
        return self.reply("network", sock, peer, self.echo(data), after=close_replaced)

    def cmd_network_read(self, sock, peer, data):
        r = bytearray(18)
        r[0], r[1] = GROUP_CONFIG, 14
        r[2:6] = ip_bytes(self.address)
        r[6:10] = ip_bytes(self.netmask)
        r[10:14] = ip_bytes(self.gateway)
        put_u16(r, 14, self.command_port)
        put_u16(r, 16, self.net_flags)
        return self.reply("network_read", sock, peer, r)

    def cmd_stream_info(self, sock, peer, data):
        ptype, number = u16(data, 2), u16(data, 4)
        table = self.cfg["stream_info"] or {}
        info = table.get(str(number))
        return self.reply("stream_info", sock, peer,
                          build_stream_info(info, ptype, number, int_value(self.cfg["stream_info_length"])))

    def cmd_program_names(self, sock, peer, data):
        table_id, wanted = u16(data, 2), u16(data, 4)
        sdt = dict(self.cfg["sdt"] or {})
        if table_id != 0x42:
            sdt["empty"] = True
        return self.reply("program_names", sock, peer, sdt_reply_with_faults(sdt, wanted))

    def cam_reply(self, service, sock, peer, data):
        r = bytearray(1028)
        r[0], r[1] = data[0], data[1]
        payload = bytes.fromhex(self.cfg["cam_reply_hex"] or "")[:1026]
        r[2:2 + len(payload)] = payload
        return self.reply(service, sock, peer, r)

    def cmd_cam_read_mmi(self, sock, peer, data):
        return self.cam_reply("cam_read_mmi", sock, peer, data)

    def cmd_cam_product_info(self, sock, peer, data):
        return self.cam_reply("cam_product_info", sock, peer, data)

    def cmd_cam_send_mmi(self, sock, peer, data):
        return self.reply("cam_send_mmi", sock, peer, self.echo(data))


# ---- firmware download ------------------------------------------------------
# With --firmware-download, a reset puts the receiver into download mode: the
# command port's datagrams go to a fwsim.FirmwareReceiver until the start
# firmware request has been answered, or a data block has been refused. Then,
# or as soon as another kind of datagram arrives, the receiver answers its
# commands again as usual.

class FirmwareDownload:
    def __init__(self, cfg, sock):
        self.receiver = fwsim.FirmwareReceiver(sock, image_size=cfg["firmware_image_size"],
                                               bad_crc_block=cfg["firmware_bad_crc_block"])
        self.over = False

    @staticmethod
    def is_download_request(data):
        if len(data) == fwsim.PACKET_BYTES and data[:2] == b"\x00\x06":
            return True
        return any(fwsim.control_request_ok(data, t) for t in (fwsim.TYPE_MODE, fwsim.TYPE_START))

    def handle(self, sock, peer, data):
        """'firmware' for a download request (answered by the receiver), None
        for anything else."""
        if not self.is_download_request(data):
            return None
        self.receiver.sock = sock
        before = len(self.receiver.replies)
        self.receiver.handle(data, peer)
        if self.receiver.started:
            self.over = True
        elif len(self.receiver.replies) > before:
            reply = self.receiver.replies[-1][0]
            if reply[:2] == b"\x00\x06" and len(reply) >= 6:
                code = int.from_bytes(reply[4:6], "big")
                if code not in (fwsim.ACCEPTED, fwsim.COMPLETE):
                    self.over = True
        return "firmware"


# The T8 receivers answer no status poll unless told to (--generic-poll); their
# generic status packet then has the layout of the "other" family.
FAMILIES = [Family("t8", T8Receiver, models=T8_MODELS, status=StatusLayout(424, 34), generic_poll=False)]
