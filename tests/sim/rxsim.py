#!/usr/bin/env python3
"""rxsim: a simulated satellite receiver for the rxmt end-to-end tests.

One process plays one receiver on its own loopback address 127.0.0.N:

  * discovery: answers the DiscoveryRequest sent to its address (UDP 8264) and
    the broadcast one (255.255.255.255:2048) with its 40-byte DiscoveryReply;
  * generic status: answers the status poll "GGHHII" on UDP 8209 (models other
    than the T8 family) and, optionally, broadcasts status packets to a status
    port;
  * the T8 command protocol on its command port: probe, signed status poll
    (the login), reset, factory reset, password change, RF and network
    settings (moving to a new address or port), video programs, remap rules,
    stream information and SDT sections; it keeps every table it was sent and
    answers the read requests with them.

Every signature is checked with hashlib; a request with a bad signature gets
no answer.  Every datagram received is recorded as one JSON line (flushed at
once).  The current settings are written as a flat JSON object (dotted keys)
after every change.  Fault modes make replies late, short, long, wrong or
absent.

Python 3 standard library only.  Run with --help for the options; a JSON file
given with --config holds the same keys (underscores instead of dashes) plus
the structured tables (status, rf, vprogram, remap, stream_info, sdt).

The process prints READY on standard output once every socket is bound, and
ends on SIGTERM, SIGINT, SIGHUP or end of standard input (status 0), or when
its lifetime runs out (status 3); a configuration error gives status 1.
README.md in this folder lists the options, keys, faults and file formats.
It refuses to run outside a private network namespace (one with no interface
but lo) unless --host-netns is given, which also turns every broadcast off.
"""

import argparse
import heapq
import ipaddress
import json
import os
import random
import selectors
import signal
import socket
import sys
import time

import fwsim

from simwire import (
    GROUP_CAM, GROUP_CONFIG, SimError, T8_STATUS_DEFAULTS, build_discovery_reply,
    build_generic_status, build_sdt_reply, build_stream_info, build_t8_status,
    discovery_request_ok, int_value, ip_bytes, ip_text, is_loopback, mac_text, pad_password,
    parse_mac, private_netns, put_u16, remap_from_config, remap_state, rf_from_config,
    rf_state, self_test, signature_ok, tea_decrypt, transfer_settings, u16,
    vprogram_from_config, vprogram_state)

# --------------------------------------------------------------------------
# Models and families

T8_MODELS = {
    "T8": 0x0001, "T8CA": 0x0101, "T8S2": 0x0002, "T8S2CA": 0x0102,
    "T8V": 0x0011, "T8VCA": 0x0111, "T8VS2": 0x0012, "T8VS2CA": 0x0112,
    "T8D": 0x0202, "T8E": 0x0402, "T8R": 0x0602, "T8M": 0x0812, "T8MCA": 0x0912,
}
# Models whose remap table has the multicast form (gateway, ports, source remap).
T8_MIP_MODELS = {0x0812, 0x0912}

OTHER_MODELS = {
    # name: (device code, family)
    "T4V21": (50, "legacy"), "T4V3": (51, "legacy"), "G4": (67, "legacy"),
    "T4V": (52, "legacy"), "G4V": (68, "legacy"),
    "T4CA": (103, "t4plus"), "D4OZADE": (105, "t4plus"), "T4FK": (107, "t4plus"),
    "T4PLUS": (105, "t4plus"), "D4IROVI": (102, "t4plus"), "Z4IZIZO": (106, "t4plus"),
    "D4OZEZEVI": (104, "t4plus"), "T4IPREMAP": (108, "t4plus"),
    "T6": (112, "t6"), "R6UVE": (113, "t6"), "T6CA": (114, "t6"), "R6IDERO": (115, "t6"),
    "Z6IRODAZU": (120, "t6"), "Z6ARUVAVE2": (121, "t6"), "Z6UDOVORADUZ": (122, "t6"),
    "T6FK": (116, "t6"), "D6ODURO": (117, "t6"), "T6J": (119, "t6"),
    "T6V": (128, "t6v"), "T6VCA": (130, "t6v"),
    "T8N": (144, "tj8"),
    "T4J": (85, "t4j"),
}

# Status packet length and MAC offset of each family's status packet.
FAMILY_STATUS = {
    "t6": (424, 34), "t4plus": (426, 34), "tj8": (130, 4), "t4j": (180, 34),
    "t6v": (136, 34), "legacy": (64, 48), "other": (424, 34),
}

# T8 commands: number -> (name, request length(s)).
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
    9: ("remap", (282, 442)),
    10: ("remap_read", (24,)),
    11: ("reset", (24,)),
    12: ("probe", (24,)),
    13: ("rf_read", (24,)),
    14: ("network_read", (24,)),
}
CAM_COMMANDS = {5: "cam_read_mmi", 6: "cam_send_mmi", 7: "cam_product_info"}
SERVICE_NAMES = (["query", "broadcast", "poll", "status_broadcast"] +
                 [v[0] for v in T8_COMMANDS.values()] + list(CAM_COMMANDS.values()))


# --------------------------------------------------------------------------
# Configuration

DEFAULTS = {
    "address": None,
    "model": "T8V",
    "family": None,
    "mac": None,
    "password": "",
    "factory_password": None,
    "command_port": 9000,
    "netmask": "255.0.0.0",
    "gateway": "0.0.0.0",
    "net_flags": 0,
    "dsp_version": 1, "dsp_revision": 2, "dsp_minor_revision": 3,
    "protocol_version": 1, "protocol_revision": 0,
    "cam_version": 0, "cam_revision": 0,
    "fpga_version": 1, "fpga_revision": 0,
    "query_port": 8264,
    "broadcast_port": 2048,
    "poll_port": 8209,
    "query": True,
    "broadcast": True,
    "generic_poll": None,
    "status": {},
    "status_hex": None,
    "status_packet_hex": None,
    "status_packet_length": None,
    "status_mac_offset": None,
    "status_code": None,
    "status_byte33": None,
    "status_broadcast_port": None,
    "status_broadcast_target": "255.255.255.255",
    "status_broadcast_interval_ms": 1000,
    "status_broadcast_count": 0,
    "discovery_reply_hex": None,
    "rf": {},
    "network_move": True,
    "vprogram": {},
    "remap": {},
    "remap_form": "auto",
    "stream_info": {},
    "stream_info_length": 217,
    "sdt": {},
    "cam_reply_hex": "",
    "echo": "full",
    "reset_silence_ms": 0,
    "firmware_download": False,
    "firmware_image_size": None,
    "firmware_bad_crc_block": None,
    "record": None,
    "state_out": None,
    "lifetime_s": 120,
    "host_netns": False,
    "ignore_stdin": False,
    # Faults
    "silent": False,
    "delay_ms": 0,
    "trim": 0,
    "pad": 0,
    "wrong_mac": False,
    "wrong_code": False,
    "wrong_word": False,
    "reply_from": None,
    "refuse": [],
    "flood": 0,
    "flood_kind": "junk",
    "fault_scope": [],
    "fault_times": 0,
}

OPTION_HELP = [
    ("address", str, "own loopback address 127.0.0.N (required, not 127.0.0.1)"),
    ("model", str, "model name (T8V, T6, ...) or device code (17, 0x0011)"),
    ("family", str, "family override: t8, t6, t4plus, tj8, t4j, t6v, legacy, other"),
    ("mac", str, "MAC address (default 02:48:17:00:00:N)"),
    ("password", str, "configuration password (default empty)"),
    ("factory-password", str, "password after a factory reset (default: --password)"),
    ("command-port", int, "T8 command port (default 9000)"),
    ("netmask", str, "subnet mask reported (default 255.0.0.0)"),
    ("gateway", str, "default gateway reported (default 0.0.0.0)"),
    ("net-flags", int, "network flags word: 4 IGMP, 2 DHCP"),
    ("query-port", int, "port of the query by address (default 8264)"),
    ("broadcast-port", int, "port of the broadcast discovery (default 2048)"),
    ("poll-port", int, "port of the GGHHII status poll (default 8209)"),
    ("status-hex", str, "T8 status reply as hex (replaces the fields)"),
    ("status-packet-hex", str, "generic status packet base bytes as hex"),
    ("status-packet-length", int, "generic status packet length (default per family)"),
    ("status-mac-offset", int, "MAC offset in the generic status packet"),
    ("status-code", int, "byte 32 of the generic status packet (default device code)"),
    ("status-byte33", int, "byte 33 of the generic status packet"),
    ("status-broadcast-port", int, "send status packets to this port"),
    ("status-broadcast-target", str, "address of the status packets (default 255.255.255.255)"),
    ("status-broadcast-interval-ms", int, "interval of the status packets (default 1000)"),
    ("status-broadcast-count", int, "number of status packets (0: until the end)"),
    ("discovery-reply-hex", str, "DiscoveryReply as hex (replaces the built one)"),
    ("remap-form", str, "remap table form: auto, ip, mip"),
    ("stream-info-length", int, "length of the stream information reply (default 217)"),
    ("cam-reply-hex", str, "payload of the CAM replies as hex"),
    ("echo", str, "echo replies: full (whole request) or short (command word)"),
    ("reset-silence-ms", int, "stay silent this long after a reset"),
    ("firmware-image-size", int, "firmware download: the code size that completes it"),
    ("firmware-bad-crc-block", int, "firmware download: answer this block with a checksum error"),
    ("record", str, "record file (JSON lines)"),
    ("state-out", str, "state file (flat JSON), rewritten after each change"),
    ("lifetime-s", float, "hard lifetime cap in seconds (default 120)"),
    ("delay-ms", int, "fault: answer this many milliseconds late"),
    ("trim", int, "fault: cut this many bytes off each reply"),
    ("pad", int, "fault: append this many zero bytes to each reply"),
    ("reply-from", str, "fault: answer from ADDR:PORT (127.0.0.0/8; port 0: any)"),
    ("flood", int, "fault: send this many non-matching datagrams before each reply"),
    ("flood-kind", str, "junk (wrong command word), macs (made-up MACs), foreign (no maker prefix)"),
    ("fault-times", int, "apply the faults to the first K replies only (0: all)"),
]
FLAG_HELP = [
    ("no-query", "query", False, "do not answer the query by address"),
    ("no-broadcast", "broadcast", False, "do not listen to the broadcast discovery"),
    ("generic-poll", "generic_poll", True, "answer GGHHII on the poll port (default: non-T8 models)"),
    ("no-generic-poll", "generic_poll", False, "do not answer GGHHII"),
    ("no-network-move", "network_move", False, "store new network settings without moving"),
    ("host-netns", "host_netns", True, "allow running outside a private namespace (no broadcasts)"),
    ("ignore-stdin", "ignore_stdin", True, "do not end at end of standard input"),
    ("firmware-download", "firmware_download", True, "after a reset, take a firmware download"),
    ("silent", "silent", True, "fault: never answer"),
    ("wrong-mac", "wrong_mac", True, "fault: a wrong MAC address in the replies"),
    ("wrong-code", "wrong_code", True, "fault: a wrong device code in the replies"),
    ("wrong-word", "wrong_word", True, "fault: a wrong command word in the T8 replies"),
]


def parse_args(argv):
    p = argparse.ArgumentParser(prog="rxsim.py", description="Simulated satellite receiver.")
    p.add_argument("--config", help="JSON configuration file")
    for name, typ, text in OPTION_HELP:
        p.add_argument("--" + name, type=typ, help=text)
    for name, key, value, text in FLAG_HELP:
        p.add_argument("--" + name, dest="flag_" + name.replace("-", "_"), action="store_true", help=text)
    p.add_argument("--status", action="append", default=[], metavar="FIELD=VALUE",
                   help="T8 status reply field (%s)" % ", ".join(sorted(T8_STATUS_DEFAULTS)))
    p.add_argument("--refuse", action="append", default=[], metavar="COMMAND",
                   help="stay silent on this service or T8 command number (%s)" % ", ".join(SERVICE_NAMES))
    p.add_argument("--fault-scope", action="append", default=[], metavar="SERVICE",
                   help="apply the faults only to these services (default: all)")
    p.add_argument("--set", action="append", default=[], metavar="KEY=JSON",
                   help="set any configuration key to a JSON value")
    p.add_argument("--self-test", action="store_true", help="check the published vectors and exit")
    args = p.parse_args(argv)

    cfg = json.loads(json.dumps(DEFAULTS))
    if args.config:
        with open(args.config) as f:
            loaded = json.load(f)
        for key in loaded:
            if key not in DEFAULTS:
                raise SimError("unknown configuration key: %s" % key)
        cfg.update(loaded)
    for name, _typ, _text in OPTION_HELP:
        value = getattr(args, name.replace("-", "_"))
        if value is not None:
            cfg[name.replace("-", "_")] = value
    for name, key, value, _text in FLAG_HELP:
        if getattr(args, "flag_" + name.replace("-", "_")):
            cfg[key] = value
    for item in args.status:
        field, _, value = item.partition("=")
        if field not in T8_STATUS_DEFAULTS:
            raise SimError("unknown status field: %s" % field)
        cfg["status"] = dict(cfg.get("status") or {})
        cfg["status"][field] = int(value, 0)
    if args.refuse:
        cfg["refuse"] = list(cfg.get("refuse") or []) + args.refuse
    if args.fault_scope:
        cfg["fault_scope"] = list(cfg.get("fault_scope") or []) + args.fault_scope
    for item in args.set:
        key, _, value = item.partition("=")
        if key not in DEFAULTS:
            raise SimError("unknown configuration key: %s" % key)
        cfg[key] = json.loads(value)
    return args, cfg


def resolve_model(cfg):
    """(device code, family) of the configured model."""
    model = cfg["model"]
    name = str(model).upper()
    if name in T8_MODELS:
        code, family = T8_MODELS[name], "t8"
    elif name in OTHER_MODELS:
        code, family = OTHER_MODELS[name]
    else:
        try:
            code = int_value(model)
        except ValueError:
            raise SimError("unknown model: %s" % model)
        if code in T8_MODELS.values():
            family = "t8"
        else:
            family = next((fam for c, fam in OTHER_MODELS.values() if c == code), "other")
    if cfg.get("family"):
        family = cfg["family"]
    return code & 0xFFFF, family


def service_of(text):
    """Service name of a --refuse or --fault-scope item (a name or a T8 number)."""
    try:
        number = int(str(text), 0)
    except ValueError:
        if text not in SERVICE_NAMES:
            raise SimError("unknown service: %s" % text)
        return text
    if number not in T8_COMMANDS:
        raise SimError("unknown T8 command number: %s" % text)
    return T8_COMMANDS[number][0]


def sdt_reply_with_faults(sdt, wanted):
    """The SDT reply for the wanted section, with two test faults of the
    "sdt" table: "missing" (section numbers answered with section 0 instead)
    and "section_size" (a value written over the section size, bytes 10-11)."""
    missing = [int_value(n) for n in (sdt.get("missing") or [])]
    r = build_sdt_reply(sdt, 0 if wanted in missing else wanted)
    if sdt.get("section_size") is not None:
        put_u16(r, 10, int_value(sdt["section_size"]))
    return r


# --------------------------------------------------------------------------
# The simulator

class Simulator:
    def __init__(self, cfg):
        self.cfg = cfg
        self.code, self.family = resolve_model(cfg)
        self.is_t8 = self.family == "t8"
        addr = cfg["address"]
        if not addr:
            raise SimError("--address is required")
        self.check_own_address(addr)
        self.address = str(ipaddress.IPv4Address(addr))
        self.mac = parse_mac(cfg["mac"]) if cfg.get("mac") else \
            bytes([0x02, 0x48, 0x17, 0, 0, int(self.address.split(".")[3])])
        self.password = pad_password(cfg["password"])
        fp = cfg["factory_password"]
        self.factory_password = pad_password(fp if fp is not None else cfg["password"])
        self.command_port = int_value(cfg["command_port"])
        self.netmask = cfg["netmask"]
        self.gateway = cfg["gateway"]
        self.net_flags = int_value(cfg["net_flags"])
        self.transfer_key, _addend = transfer_settings()
        self.private = private_netns()
        if not self.private and not cfg["host_netns"]:
            raise SimError("not in a private network namespace (run it through tests/e2e/netns, "
                           "or give --host-netns)")
        self.broadcasts_allowed = self.private

        length, mac_off = FAMILY_STATUS.get(self.family, FAMILY_STATUS["other"])
        if cfg["status_packet_length"] is None:
            cfg["status_packet_length"] = length
        if cfg["status_mac_offset"] is None:
            cfg["status_mac_offset"] = mac_off
        if cfg["generic_poll"] is None:
            cfg["generic_poll"] = not self.is_t8
        remap_form = cfg["remap_form"]
        self.mip = (self.code in T8_MIP_MODELS) if remap_form == "auto" else remap_form == "mip"

        self.refused = {service_of(x) for x in cfg["refuse"]}
        self.fault_scope = {service_of(x) for x in cfg["fault_scope"]}
        self.fault_count = 0

        # Tables the receiver keeps.
        self.factory = {}
        self.load_tables()
        self.factory = {"rf": bytes(self.rf), "vprogram": bytes(self.vprogram),
                        "remap": bytes(self.remap), "password": self.factory_password}
        self.counts = {}
        self.silent_until = 0.0
        self.current_faulted = False
        self.outbox = []

        self.sel = selectors.DefaultSelector()
        self.socks = {}
        self.queue = []
        self.seq = 0
        self.stop = False
        self.expired = False
        self.start_time = time.monotonic()
        self.deadline = self.start_time + float(cfg["lifetime_s"])
        self.record_file = open(cfg["record"], "a") if cfg["record"] else None
        self.record_seq = 0
        self.status_broadcasts_sent = 0
        self.firmware = None
        self.quick_query = False

    @staticmethod
    def check_own_address(addr):
        if not is_loopback(addr):
            raise SimError("address must be in 127.0.0.0/8: %s" % addr)
        if str(ipaddress.IPv4Address(addr)) == "127.0.0.1":
            raise SimError("127.0.0.1 is the program's own: give 127.0.0.N with N > 1")

    def load_tables(self):
        cfg = self.cfg
        self.rf = rf_from_config(cfg["rf"])
        self.vprogram = vprogram_from_config(cfg["vprogram"])
        self.remap = remap_from_config(cfg["remap"], self.mip)

    # ---- sockets

    def open_socket(self, addr, port, role, broadcast=False, reuse=True):
        """Binds a socket for one role. The query and poll sockets are bound
        without address reuse, so that a second simulator started on the same
        address fails instead of sharing them."""
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        if reuse or broadcast:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if broadcast:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        s.bind((addr, port))
        s.setblocking(False)
        self.sel.register(s, selectors.EVENT_READ, role)
        self.socks[role] = s
        return s

    def close_socket(self, role):
        s = self.socks.pop(role, None)
        if s is not None:
            self.sel.unregister(s)
            s.close()

    def bind_own(self, address, command_port):
        """Bind every socket on the receiver's own address."""
        cfg = self.cfg
        if cfg["query"]:
            self.open_socket(address, int_value(cfg["query_port"]), "query", reuse=False)
        if cfg["broadcast"] and self.broadcasts_allowed:
            # The reply to a broadcast goes out from the receiver's own
            # address on the discovery port.
            self.open_socket(address, int_value(cfg["broadcast_port"]), "broadcast", broadcast=True)
        if cfg["generic_poll"]:
            self.open_socket(address, int_value(cfg["poll_port"]), "poll", reuse=False)
        if self.is_t8:
            self.open_socket(address, command_port, "command")
        if cfg["status_broadcast_port"] is not None and "status_tx" not in self.socks:
            target = cfg["status_broadcast_target"]
            if not is_loopback(target) and not (target == "255.255.255.255" and self.broadcasts_allowed):
                raise SimError("status packets go to 127.0.0.0/8 only, or broadcast inside "
                               "a private namespace")
            self.open_socket(address, 0, "status_tx", broadcast=True)

    def start(self):
        cfg = self.cfg
        self.bind_own(self.address, self.command_port)
        if cfg["broadcast"] and self.broadcasts_allowed:
            try:
                self.open_socket("255.255.255.255", int_value(cfg["broadcast_port"]), "broadcast_rx",
                                 broadcast=True)
            except OSError:
                self.open_socket("0.0.0.0", int_value(cfg["broadcast_port"]), "broadcast_rx",
                                 broadcast=True)
        if cfg["reply_from"]:
            host, _, port = cfg["reply_from"].rpartition(":")
            if not is_loopback(host):
                raise SimError("--reply-from must be in 127.0.0.0/8")
            self.open_socket(host, int(port), "reply_from")
        if cfg["status_broadcast_port"] is not None:
            self.schedule(0.0, self.send_status_broadcast)
        self.write_state()

    # ---- recording and state

    def record(self, role, sock_addr, peer, data, verdict, direction="in"):
        """One line per datagram received, and per status packet sent
        (direction "out": local is the sender, peer the target)."""
        if self.record_file is None:
            return
        self.record_seq += 1
        line = json.dumps({
            "seq": self.record_seq,
            "time": round(time.monotonic() - self.start_time, 4),
            "dir": direction,
            "role": role,
            "local": sock_addr[0],
            "lport": sock_addr[1],
            "peer": peer[0],
            "pport": peer[1],
            "len": len(data),
            "verdict": verdict,
            "hex": bytes(data).hex(),
        })
        self.record_file.write(line + "\n")
        self.record_file.flush()

    def flat_state(self):
        flat = {}

        def walk(prefix, value):
            if isinstance(value, dict):
                for k, v in value.items():
                    walk(prefix + "." + k if prefix else k, v)
            elif isinstance(value, list):
                for i, v in enumerate(value):
                    walk("%s.%d" % (prefix, i), v)
            else:
                flat[prefix] = value

        walk("", {
            "address": self.address,
            "command_port": self.command_port,
            "netmask": self.netmask,
            "gateway": self.gateway,
            "net_flags": self.net_flags,
            "mac": mac_text(self.mac),
            "device_code": self.code,
            "family": self.family,
            "password": self.password.rstrip(b"\0").decode("latin-1"),
            "rf": rf_state(self.rf),
            "vprogram": vprogram_state(self.vprogram),
            "remap": remap_state(self.remap, self.mip),
            "count": dict(self.counts),
        })
        return flat

    def write_state(self):
        path = self.cfg["state_out"]
        if not path:
            return
        tmp = path + ".tmp"
        with open(tmp, "w") as f:
            json.dump(self.flat_state(), f, indent=0, sort_keys=True)
            f.write("\n")
        os.replace(tmp, path)

    # ---- timed actions

    def schedule(self, delay_s, action):
        self.seq += 1
        heapq.heappush(self.queue, (time.monotonic() + delay_s, self.seq, action))

    def run_due(self):
        now = time.monotonic()
        while self.queue and self.queue[0][0] <= now:
            _, _, action = heapq.heappop(self.queue)
            action()

    # ---- sending with faults

    def send_raw(self, sock, data, peer):
        try:
            sock.sendto(bytes(data), peer)
        except OSError as e:
            print("rxsim: send to %s:%d failed: %s" % (peer[0], peer[1], e), file=sys.stderr)

    def faulted(self, service):
        if self.fault_scope and service not in self.fault_scope:
            return False
        times = int_value(self.cfg["fault_times"])
        return times == 0 or self.fault_count < times

    def mutate(self, service, reply):
        """Applies the content faults to a reply."""
        cfg = self.cfg
        reply = bytearray(reply)
        is_discovery = service in ("query", "broadcast", "probe")
        if cfg["wrong_mac"]:
            wrong = bytes([0x02, 0x48, 0x17, self.mac[3] ^ 0xFF, self.mac[4] ^ 0x5A, self.mac[5] ^ 0xA5])
            if is_discovery and len(reply) >= 26:
                reply[20:26] = wrong
            elif service in ("poll", "status_broadcast"):
                off = int_value(cfg["status_mac_offset"])
                if off + 6 <= len(reply):
                    reply[off:off + 6] = wrong
        if cfg["wrong_code"]:
            if is_discovery and len(reply) >= 4:
                put_u16(reply, 2, self.code ^ 0x0300)
            elif service in ("poll", "status_broadcast") and len(reply) > 32:
                reply[32] ^= 0x0F
        if cfg["wrong_word"] and not is_discovery and service not in ("poll", "status_broadcast") \
                and len(reply) >= 2:
            reply[1] ^= 0x20
        trim = int_value(cfg["trim"])
        if trim > 0:
            reply = reply[:max(0, len(reply) - trim)]
        pad = int_value(cfg["pad"])
        if pad > 0:
            reply += bytes(pad)
        return reply

    def flood_datagrams(self, service, reply):
        cfg = self.cfg
        kind = cfg["flood_kind"]
        out = []
        for i in range(int_value(cfg["flood"])):
            if kind in ("macs", "foreign") and len(reply) >= 26 and service in ("query", "broadcast", "probe"):
                d = bytearray(reply)
                tail = bytes([random.randrange(256) for _ in range(3)])
                d[20:26] = (bytes([0x02, 0x48, 0x17]) if kind == "macs" else bytes([0x00, 0x11, 0x22])) + tail
                out.append(d)
            else:
                # Never the reply's command word, of assorted lengths.
                length = [len(reply), 1, len(reply) + 1, 40, 94][i % 5]
                d = bytearray(random.randrange(256) for _ in range(max(length, 1)))
                d[0] = reply[0] ^ 0x55 if reply else 0x55
                out.append(d)
        return out

    def gate(self, service):
        """Decides whether a request of this service is answered at all.
        Returns a verdict when it is dropped (refused, silent), else None; a
        dropped request is not acted on either.  Notes whether the faults
        apply to the reply that follows."""
        self.current_faulted = False
        if service in self.refused:
            return "refused"
        if time.monotonic() < self.silent_until:
            return "silent-after-reset"
        if self.faulted(service):
            self.fault_count += 1
            self.current_faulted = True
            if self.cfg["silent"]:
                return "silent"
        return None

    def reply(self, service, sock, peer, data, after=None):
        """Sends the reply to a request that passed gate(), through the fault
        modes; 'after' runs once it is out."""
        cfg = self.cfg
        faulted = self.current_faulted
        if faulted:
            data = self.mutate(service, data)
        out_sock = sock
        if faulted and "reply_from" in self.socks:
            out_sock = self.socks["reply_from"]
        flood = self.flood_datagrams(service, data) if faulted else []
        delay = int_value(cfg["delay_ms"]) / 1000.0 if faulted else 0.0

        def send():
            if out_sock.fileno() >= 0:
                for d in flood:
                    self.send_raw(out_sock, d, peer)
                self.send_raw(out_sock, data, peer)
            if after is not None:
                after()

        if delay > 0:
            self.schedule(delay, send)
        else:
            self.outbox.append(send)
        return "ok"

    def flush(self):
        """Sends the replies held back until the request was recorded, so that
        a test which has its reply finds the request in the record."""
        pending, self.outbox = self.outbox, []
        for send in pending:
            send()

    def send_status_broadcast(self):
        cfg = self.cfg
        sock = self.socks.get("status_tx")
        count = int_value(cfg["status_broadcast_count"])
        if sock is None or (count and self.status_broadcasts_sent >= count):
            return
        self.status_broadcasts_sent += 1
        packet = build_generic_status(cfg, self.mac, self.code)
        peer = (cfg["status_broadcast_target"], int_value(cfg["status_broadcast_port"]))
        if self.gate("status_broadcast") is None:
            self.reply("status_broadcast", sock, peer, packet,
                       after=lambda: self.record("status_broadcast", sock.getsockname(), peer, packet, "sent",
                                                 "out"))
            self.flush()
        self.schedule(int_value(cfg["status_broadcast_interval_ms"]) / 1000.0, self.send_status_broadcast)

    # ---- receiving

    def discovery_reply(self):
        return build_discovery_reply(self.cfg, self.mac, self.code, self.address,
                                     self.netmask, self.gateway, self.command_port)

    def handle(self, role, sock):
        try:
            data, peer = sock.recvfrom(65535)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as e:
            print("rxsim: receive failed: %s" % e, file=sys.stderr)
            return
        local = sock.getsockname()
        if not is_loopback(peer[0]):
            self.record(role, local, peer, data, "peer-not-loopback")
            return
        if self.quick_query and role == "query" and self.answer_query_at_once(sock, local, peer, bytes(data)):
            return
        if role in ("query", "broadcast", "broadcast_rx"):
            service = "query" if role == "query" else "broadcast"
            if not discovery_request_ok(data):
                verdict = "bad-request"
            else:
                self.count(service)
                out = sock if role != "broadcast_rx" else self.socks.get("broadcast", sock)
                verdict = self.gate(service) or self.reply(service, out, peer, self.discovery_reply())
        elif role == "poll":
            if bytes(data) != b"GGHHII":
                verdict = "bad-request"
            else:
                self.count("poll")
                verdict = self.gate("poll") or \
                    self.reply("poll", sock, peer, build_generic_status(self.cfg, self.mac, self.code))
        elif role == "command":
            verdict = self.firmware_datagram(sock, peer, bytes(data))
            if verdict is None:
                verdict = self.handle_command(sock, peer, bytes(data))
        else:
            verdict = "ignored"
        self.record(role, local, peer, data, verdict)
        self.flush()

    def count(self, service):
        self.counts[service] = self.counts.get(service, 0) + 1
        self.write_state()

    def handle_command(self, sock, peer, data):
        if len(data) < 2:
            return "bad-length"
        group, number = data[0], data[1]
        if group == GROUP_CAM and number in CAM_COMMANDS:
            service, lengths = CAM_COMMANDS[number], (1050,)
        elif group == GROUP_CONFIG and number in T8_COMMANDS:
            service, lengths = T8_COMMANDS[number]
        else:
            return "unknown-command"
        if service == "remap":
            lengths = (442,) if self.mip else (282,)
        if len(data) not in lengths:
            return "bad-length"
        if service == "probe":
            if not discovery_request_ok(data):
                return "bad-request"
            self.count(service)
            return self.gate(service) or self.reply(service, sock, peer, self.discovery_reply())
        if service == "password":
            return self.change_password(sock, peer, data)
        if not signature_ok(self.mac, self.password, data):
            return "bad-signature"
        self.count(service)
        return self.gate(service) or getattr(self, "cmd_" + service)(sock, peer, data)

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

    def answer_query_at_once(self, sock, local, peer, data):
        """The first query after a download (the new login, which waits only
        a few milliseconds) is answered before it is recorded and the state
        file rewritten. True when it was answered."""
        if not discovery_request_ok(data) or self.gate("query") is not None:
            return False
        self.quick_query = False
        self.send_raw(sock, self.discovery_reply(), peer)
        self.count("query")
        self.record("query", local, peer, data, "ok")
        return True

    def echo(self, data):
        return data if self.cfg["echo"] == "full" else data[:2]

    # ---- T8 commands (each gets a request whose signature checked)

    def cmd_status(self, sock, peer, data):
        return self.reply("status", sock, peer, build_t8_status(self.cfg["status"], self.cfg["status_hex"]))

    def cmd_reset(self, sock, peer, data):
        def rebooted():
            silence = int_value(self.cfg["reset_silence_ms"]) / 1000.0
            if silence > 0:
                self.silent_until = time.monotonic() + silence
            if self.cfg["firmware_download"]:
                self.firmware = FirmwareDownload(self.cfg, sock)
            self.write_state()
        return self.reply("reset", sock, peer, self.echo(data), after=rebooted)

    def cmd_factory_reset(self, sock, peer, data):
        self.rf = bytearray(self.factory["rf"])
        self.vprogram = bytearray(self.factory["vprogram"])
        self.remap = bytearray(self.factory["remap"])
        self.password = self.factory["password"]
        self.write_state()
        return self.reply("factory_reset", sock, peer, self.echo(data))

    def change_password(self, sock, peer, data):
        """Password change, 40 bytes:
             0  2  0x80 0x03
             2  8  TEA(transfer key): MAC address, two zero bytes
            10  8  TEA(transfer key): new password, zero padded
            18  2  random
            20 20  signature over bytes 0-19 before enciphering, keyed with
                   the MAC address and the new password"""
        plain = bytearray(data)
        plain[2:10] = tea_decrypt(self.transfer_key, data[2:10])
        plain[10:18] = tea_decrypt(self.transfer_key, data[10:18])
        if bytes(plain[2:8]) != self.mac or plain[8:10] != b"\0\0":
            return "bad-password-block"
        new_password = bytes(plain[10:18])
        if not signature_ok(self.mac, new_password, bytes(plain)):
            return "bad-signature"
        self.count("password")
        verdict = self.gate("password")
        if verdict:
            return verdict
        self.password = new_password
        self.write_state()
        return self.reply("password", sock, peer, self.echo(data))

    def cmd_rf(self, sock, peer, data):
        self.rf = bytearray(data[2:20])
        self.write_state()
        return self.reply("rf", sock, peer, self.echo(data))

    def cmd_rf_read(self, sock, peer, data):
        return self.reply("rf_read", sock, peer, bytes([GROUP_CONFIG, 13]) + bytes(self.rf))

    def cmd_network(self, sock, peer, data):
        """Network settings, 40 bytes: 2 4 address, 6 4 mask, 10 4 gateway,
        14 2 command port, 16 2 flags (4 IGMP, 2 DHCP), 18 2 random,
        20 20 signature."""
        new_address = ip_text(data, 2)
        new_port = u16(data, 14)
        self.netmask = ip_text(data, 6)
        self.gateway = ip_text(data, 10)
        self.net_flags = u16(data, 16)

        # The new sockets are bound before the echo leaves (the old ones are
        # closed only after it), so a peer that turns to the new address or
        # port as soon as it has the echo always finds the receiver there.
        replaced = []

        def move():
            if not self.cfg["network_move"]:
                return
            if new_address == self.address and new_port == self.command_port:
                return
            try:
                self.check_own_address(new_address)
                if new_port == 0:
                    raise SimError("command port 0")
            except SimError as e:
                print("rxsim: staying on %s:%d: %s" % (self.address, self.command_port, e),
                      file=sys.stderr)
                return
            self.move_to(new_address, new_port, replaced)

        def close_replaced():
            for old in replaced:
                old.close()

        move()
        self.write_state()
        return self.reply("network", sock, peer, self.echo(data), after=close_replaced)

    def move_port(self, port, replaced=None):
        """A new command port on the same address: only the command socket is
        bound anew (the query and poll sockets, bound without address reuse,
        stay where they are)."""
        old = self.socks.pop("command", None)
        if old is not None:
            self.sel.unregister(old)
        try:
            self.open_socket(self.address, port, "command")
        except OSError as e:
            print("rxsim: cannot move to %s:%d: %s" % (self.address, port, e), file=sys.stderr)
            if old is not None:
                self.sel.register(old, selectors.EVENT_READ, "command")
                self.socks["command"] = old
            return
        if old is not None:
            if replaced is None:
                old.close()
            else:
                replaced.append(old)
        self.command_port = port
        self.write_state()

    def move_to(self, address, port, replaced=None):
        if address == self.address:
            self.move_port(port, replaced)
            return
        old = {role: s for role, s in self.socks.items()
               if role in ("query", "broadcast", "poll", "command", "status_tx")}
        for role, s in old.items():
            self.sel.unregister(s)
            del self.socks[role]
        try:
            self.bind_own(address, port)
        except OSError as e:
            print("rxsim: cannot move to %s:%d: %s" % (address, port, e), file=sys.stderr)
            for role in ("query", "broadcast", "poll", "command", "status_tx"):
                self.close_socket(role)
            for role, s in old.items():
                self.sel.register(s, selectors.EVENT_READ, role)
                self.socks[role] = s
            return
        for s in old.values():
            if replaced is None:
                s.close()
            else:
                replaced.append(s)
        self.address = address
        self.command_port = port
        self.write_state()

    def cmd_network_read(self, sock, peer, data):
        r = bytearray(18)
        r[0], r[1] = GROUP_CONFIG, 14
        r[2:6] = ip_bytes(self.address)
        r[6:10] = ip_bytes(self.netmask)
        r[10:14] = ip_bytes(self.gateway)
        put_u16(r, 14, self.command_port)
        put_u16(r, 16, self.net_flags)
        return self.reply("network_read", sock, peer, r)

    def cmd_vprogram(self, sock, peer, data):
        self.vprogram = bytearray(data[2:490])
        self.write_state()
        return self.reply("vprogram", sock, peer, self.echo(data))

    def cmd_vprogram_read(self, sock, peer, data):
        return self.reply("vprogram_read", sock, peer, bytes([GROUP_CONFIG, 7]) + bytes(self.vprogram))

    def cmd_remap(self, sock, peer, data):
        self.remap = bytearray(data[2:len(data) - 22])
        self.write_state()
        return self.reply("remap", sock, peer, self.echo(data))

    def cmd_remap_read(self, sock, peer, data):
        return self.reply("remap_read", sock, peer, bytes([GROUP_CONFIG, 10]) + bytes(self.remap))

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

    # ---- main loop

    def run(self):
        rd, wr = os.pipe()
        os.set_blocking(wr, False)
        os.set_blocking(rd, False)
        signal.set_wakeup_fd(wr)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, self.on_signal)
        self.sel.register(rd, selectors.EVENT_READ, "wakeup")
        if not self.cfg["ignore_stdin"]:
            try:
                self.sel.register(sys.stdin.fileno(), selectors.EVENT_READ, "stdin")
            except (ValueError, OSError):
                pass
        sys.stdout.write("READY\n")
        sys.stdout.flush()
        while not self.stop:
            now = time.monotonic()
            if now >= self.deadline:
                print("rxsim: lifetime over", file=sys.stderr)
                self.expired = True
                break
            timeout = self.deadline - now
            if self.queue:
                timeout = min(timeout, max(0.0, self.queue[0][0] - now))
            for key, _ in self.sel.select(timeout):
                role = key.data
                if role == "wakeup":
                    try:
                        os.read(rd, 256)
                    except BlockingIOError:
                        pass
                elif role == "stdin":
                    if not os.read(key.fd, 4096):
                        self.stop = True
                else:
                    self.handle(role, key.fileobj)
            self.run_due()
        for role in list(self.socks):
            self.close_socket(role)
        if self.record_file is not None:
            self.record_file.close()

    def on_signal(self, signum, frame):
        self.stop = True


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


def main(argv):
    try:
        args, cfg = parse_args(argv)
        if args.self_test:
            ok = self_test()
            print("self-test %s" % ("passed" if ok else "FAILED"))
            return 0 if ok else 1
        sim = Simulator(cfg)
        sim.start()
        sim.run()
        return 3 if sim.expired else 0
    except SimError as e:
        print("rxsim: %s" % e, file=sys.stderr)
        return 1
    except OSError as e:
        print("rxsim: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
