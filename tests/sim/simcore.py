"""The shared core of the simulated receivers (rxsim.py).

A Receiver plays one receiver on its own loopback address 127.0.0.N: it binds
its sockets, runs the select loop, records every datagram, writes its state
file, applies the fault modes, runs scheduled actions (late replies, status
broadcasts), moves every socket after a network change, and ends on a signal,
at end of standard input or when its lifetime runs out.  By itself it answers
what every receiver answers:

  * the DiscoveryRequest sent to its address (UDP 8264) and the broadcast one
    (255.255.255.255:2048) with its 40-byte DiscoveryReply;
  * the status poll "GGHHII" on UDP 8209 with the generic status packet of
    its family's layout, and optionally status broadcasts of that packet.

A family module adds what is its own: a Receiver subclass that declares its
ports (PORTS: Port objects), the services on them (Service objects, picked by
the port, and by the command word in the first two bytes where a port has
several), its configuration keys and the tables it keeps, and a Family record
with its models and its status layout.  README.md in this folder describes
how.

Python 3 standard library only.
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

from simwire import (
    SimError, build_discovery_reply, build_generic_status, discovery_request_ok, int_value,
    is_loopback, mac_text, pad_password, parse_mac, private_netns, put_u16, signature_ok,
    tea_decrypt, transfer_settings, u16)

POLL_REQUEST = b"GGHHII"

# What a reply is, for the faults that change its content: a DiscoveryReply
# (MAC at 20, device code at 2), a generic status packet (MAC at the layout's
# offset, type code at 32) or a command reply (command word at 0-1).
DISCOVERY = "discovery"
STATUS = "status"
COMMAND = "command"

# The family of a device code that no family claims.
FALLBACK_FAMILY = "other"


# --------------------------------------------------------------------------
# Declarations of a family module

class Service:
    """One kind of request: its name (counted in the state file as
    count.NAME, and known to --refuse and --fault-scope), its handler, the
    request lengths it accepts and how the request is checked.

    handler  a receiver method name, or a function (receiver, sock, peer,
             data); it answers through Receiver.reply and gives the verdict
    lengths  the accepted lengths (a tuple), a receiver method name that
             gives them, or None for any length ("bad-length" otherwise)
    signed   the last 20 bytes must sign everything before them (MAC address
             and password, checked with hashlib), else "bad-signature" and
             no answer; the request is then counted and passed through the
             fault modes before the handler runs.  With signed=False the
             handler checks the request itself and calls Receiver.accept.
    kind     DISCOVERY, STATUS or COMMAND: what the reply is, for the faults
             that change its content"""

    def __init__(self, name, handler, lengths=None, signed=True, kind=COMMAND):
        self.name = name
        self.handler = handler
        self.lengths = lengths
        self.signed = signed
        self.kind = kind

    def call(self, rx, sock, peer, data):
        if isinstance(self.handler, str):
            return getattr(rx, self.handler)(sock, peer, data)
        return self.handler(rx, sock, peer, data)

    def length_ok(self, rx, length):
        lengths = getattr(rx, self.lengths)() if isinstance(self.lengths, str) else self.lengths
        return lengths is None or length in lengths


class Port:
    """A UDP port on the receiver's own address.

    role     the record's role for the datagrams that come to it
    number   the port number, or the name of the receiver attribute that
             holds it (a port a network message can change, "command_port")
    name     what --refuse and --fault-scope call the whole port (default:
             the role; ports sharing a role need names of their own)
    poll     answers the status poll "GGHHII" with the generic status packet
             (when the receiver answers polls, --generic-poll)
    words    {command word: Service}: the first two bytes, big-endian, pick
             the service ("unknown-command" for a word not listed)
    service  the Service of every datagram the words do not pick
    before   a receiver method that sees every datagram first and gives a
             verdict, or None to go on
    reuse    bound with SO_REUSEADDR (without it a second simulator on the
             same address cannot bind the port)
    broadcast  bound to send and receive broadcasts"""

    def __init__(self, role, number, name=None, poll=False, words=None, service=None, before=None,
                 reuse=False, broadcast=False):
        self.role = role
        self.number = number
        self.name = name or role
        self.poll = poll
        self.words = dict(words or {})
        self.service = service
        self.before = before
        self.reuse = reuse
        self.broadcast = broadcast

    def services(self):
        found = list(self.words.values())
        if self.service is not None:
            found.append(self.service)
        return found


def table_write(name, table, lengths):
    """A signed write of a stored table: the frame's payload is kept, the
    request echoed."""
    return Service(name, lambda rx, sock, peer, data: rx.store_table(name, table, sock, peer, data), lengths)


def table_read(name, table, lengths=(24,)):
    """A signed read of a stored table: the request's command word and the
    table."""
    return Service(name, lambda rx, sock, peer, data: rx.answer_table(name, table, sock, peer, data), lengths)


class StatusLayout:
    """A family's generic status packet: its length, the offset of the MAC
    address, and its fields {name: (offset, width)} (big-endian, set with
    the "status" key or --status NAME=VALUE).  Byte 32 is the device's type
    code."""

    def __init__(self, length, mac_offset, fields=None):
        self.length = length
        self.mac_offset = mac_offset
        self.fields = dict(fields or {})


class Family:
    """One receiver family: its name (the --family value and the state
    file's "family"), the Receiver class that plays it, its models (name ->
    device code), its status layout, and whether it answers the status poll
    unless told otherwise."""

    def __init__(self, name, receiver, models=None, status=None, generic_poll=True):
        self.name = name
        self.receiver = receiver
        self.models = dict(models or {})
        self.status = status or StatusLayout(424, 34)
        self.generic_poll = generic_poll

    def status_fields(self):
        return list(self.status.fields) + list(self.receiver.STATUS_FIELDS)


# --------------------------------------------------------------------------
# Configuration: every family's keys, options and flags, read from a JSON
# file, the command line and --set.

def receiver_classes(families):
    """Receiver and the distinct receiver classes of the families, base first."""
    classes = [Receiver]
    for fam in families:
        for cls in reversed(fam.receiver.__mro__):
            if issubclass(cls, Receiver) and cls not in classes:
                classes.append(cls)
    return classes


def declared(families, attribute):
    """The entries of a class attribute (DEFAULTS, OPTIONS, FLAGS) that the
    receiver classes declare themselves, in order."""
    items = []
    for cls in receiver_classes(families):
        value = cls.__dict__.get(attribute)
        if value:
            items.extend(value.items() if isinstance(value, dict) else value)
    return items


def known_names(families):
    """Every service and port name a receiver of these families knows, and
    every --status field."""
    services = []
    fields = []
    for fam in families:
        for name in fam.receiver.service_names():
            if name not in services:
                services.append(name)
        for name in fam.status_fields():
            if name not in fields:
                fields.append(name)
    return services, fields


def parse_args(argv, families):
    defaults = dict(declared(families, "DEFAULTS"))
    options = declared(families, "OPTIONS")
    flags = declared(families, "FLAGS")
    services, fields = known_names(families)
    p = argparse.ArgumentParser(prog="rxsim.py", description="Simulated satellite receiver.")
    p.add_argument("--config", help="JSON configuration file")
    p.add_argument("--family", help="family override: %s" % ", ".join(f.name for f in families))
    for name, typ, text in options:
        p.add_argument("--" + name, type=typ, help=text)
    for name, key, value, text in flags:
        p.add_argument("--" + name, dest="flag_" + name.replace("-", "_"), action="store_true", help=text)
    p.add_argument("--status", action="append", default=[], metavar="FIELD=VALUE",
                   help="status field (%s)" % ", ".join(sorted(fields)))
    p.add_argument("--refuse", action="append", default=[], metavar="SERVICE",
                   help="stay silent on this service, port or command number (%s)" % ", ".join(services))
    p.add_argument("--fault-scope", action="append", default=[], metavar="SERVICE",
                   help="apply the faults only to these services or ports (default: all)")
    p.add_argument("--fault-after", action="append", default=[], metavar="SERVICE",
                   help="apply the faults only once a request of this service was taken (the login, say)")
    p.add_argument("--set", action="append", default=[], metavar="KEY=JSON",
                   help="set any configuration key to a JSON value")
    p.add_argument("--self-test", action="store_true", help="check the published vectors and exit")
    args = p.parse_args(argv)

    cfg = json.loads(json.dumps(defaults))
    if args.config:
        with open(args.config) as f:
            loaded = json.load(f)
        for key in loaded:
            if key not in defaults:
                raise SimError("unknown configuration key: %s" % key)
        cfg.update(loaded)
    if args.family is not None:
        cfg["family"] = args.family
    for name, _typ, _text in options:
        value = getattr(args, name.replace("-", "_"))
        if value is not None:
            cfg[name.replace("-", "_")] = value
    for name, key, value, _text in flags:
        if getattr(args, "flag_" + name.replace("-", "_")):
            cfg[key] = value
    for item in args.status:
        field, _, value = item.partition("=")
        if field not in fields:
            raise SimError("unknown status field: %s" % field)
        cfg["status"] = dict(cfg.get("status") or {})
        cfg["status"][field] = int(value, 0)
    if args.refuse:
        cfg["refuse"] = list(cfg.get("refuse") or []) + args.refuse
    if args.fault_scope:
        cfg["fault_scope"] = list(cfg.get("fault_scope") or []) + args.fault_scope
    if args.fault_after:
        cfg["fault_after"] = list(cfg.get("fault_after") or []) + args.fault_after
    for item in args.set:
        key, _, value = item.partition("=")
        if key not in defaults:
            raise SimError("unknown configuration key: %s" % key)
        cfg[key] = json.loads(value)
    return args, cfg


def resolve_model(cfg, families):
    """(family, device code) of the configured model: a model name of some
    family, or a device code (the family that claims it, else "other");
    the "family" key overrides the family."""
    model = cfg["model"]
    name = str(model).upper()
    found = next((f for f in families if name in f.models), None)
    if found is not None:
        code = found.models[name]
    else:
        try:
            code = int_value(model)
        except ValueError:
            raise SimError("unknown model: %s" % model)
        found = next((f for f in families if code in f.models.values()), None) or \
            family_named(families, FALLBACK_FAMILY)
    if cfg.get("family"):
        found = family_named(families, cfg["family"])
    return found, code & 0xFFFF


def family_named(families, name):
    for fam in families:
        if fam.name == name:
            return fam
    raise SimError("unknown family: %s" % name)


def check_own_address(addr):
    if not is_loopback(addr):
        raise SimError("address must be in 127.0.0.0/8: %s" % addr)
    if str(ipaddress.IPv4Address(addr)) == "127.0.0.1":
        raise SimError("127.0.0.1 is the program's own: give 127.0.0.N with N > 1")


# --------------------------------------------------------------------------
# The receiver

class Receiver:
    """The receiver every family builds on; alone it plays the families the
    bench only discovers and polls."""

    # Configuration keys with their start values; a family class adds its own.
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
        "unicast_status_ip": "0.0.0.0",
        "unicast_status_port": 0,
        "status_port": 6516,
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
        "query_answer": "discovery",
        "network_move": True,
        "echo": "full",
        "reset_silence_ms": 0,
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
        "fault_after": [],
    }

    # Options with a value: (option, type, help); the key is the option's
    # name with underscores.
    OPTIONS = [
        ("address", str, "own loopback address 127.0.0.N (required, not 127.0.0.1)"),
        ("model", str, "model name (T8V, T6, ...) or device code (17, 0x0011)"),
        ("mac", str, "MAC address (default 02:48:17:00:00:N)"),
        ("password", str, "configuration password (default empty)"),
        ("factory-password", str, "password after a factory reset (default: --password)"),
        ("command-port", int, "T8 command port (default 9000)"),
        ("netmask", str, "subnet mask reported (default 255.0.0.0)"),
        ("gateway", str, "default gateway reported (default 0.0.0.0)"),
        ("net-flags", int, "network flags word: 4 IGMP, 2 DHCP"),
        ("unicast-status-ip", str, "unicast status address reported (default 0.0.0.0)"),
        ("unicast-status-port", int, "unicast status port reported (default 0)"),
        ("status-port", int, "broadcast status port reported (default 6516)"),
        ("query-port", int, "port of the query by address (default 8264)"),
        ("broadcast-port", int, "port of the broadcast discovery (default 2048)"),
        ("poll-port", int, "port of the GGHHII status poll (default 8209)"),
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
        ("query-answer", str, "answer to the query by address: discovery (default) or status (the status packet)"),
        ("echo", str, "echo replies: full (whole request) or short (command word)"),
        ("reset-silence-ms", int, "stay silent this long after a reset"),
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
    # Flags: (option, key, value set, help).
    FLAGS = [
        ("no-query", "query", False, "do not answer the query by address"),
        ("no-broadcast", "broadcast", False, "do not listen to the broadcast discovery"),
        ("generic-poll", "generic_poll", True, "answer GGHHII on the poll port (default: per family)"),
        ("no-generic-poll", "generic_poll", False, "do not answer GGHHII"),
        ("no-network-move", "network_move", False, "store new network settings without moving"),
        ("host-netns", "host_netns", True, "allow running outside a private namespace (no broadcasts)"),
        ("ignore-stdin", "ignore_stdin", True, "do not end at end of standard input"),
        ("silent", "silent", True, "fault: never answer"),
        ("wrong-mac", "wrong_mac", True, "fault: a wrong MAC address in the replies"),
        ("wrong-code", "wrong_code", True, "fault: a wrong device code in the replies"),
        ("wrong-word", "wrong_word", True, "fault: a wrong command word in the command replies"),
    ]

    # A family's own ports, besides the discovery and poll ports.
    PORTS = []
    # Numbers --refuse and --fault-scope accept for a service name.
    NUMBERED_SERVICES = {}
    # --status fields besides those of the status layout.
    STATUS_FIELDS = ()

    QUERY = Service("query", "answer_query", signed=False, kind=DISCOVERY)
    BROADCAST = Service("broadcast", "answer_broadcast", signed=False, kind=DISCOVERY)
    POLL = Service("poll", "answer_poll", signed=False, kind=STATUS)
    STATUS_BROADCAST = Service("status_broadcast", None, kind=STATUS)

    @classmethod
    def services(cls):
        """Every service of this receiver, core first: {name: Service}."""
        found = {}
        for svc in (cls.QUERY, cls.BROADCAST, cls.POLL, cls.STATUS_BROADCAST):
            found[svc.name] = svc
        for port in cls.PORTS:
            for svc in port.services():
                found.setdefault(svc.name, svc)
        return found

    @classmethod
    def service_names(cls):
        names = list(cls.services())
        for port in cls.PORTS:
            if port.name not in names:
                names.append(port.name)
        return names

    def __init__(self, cfg, family, code, families):
        self.cfg = cfg
        self.family = family
        self.code = code
        addr = cfg["address"]
        if not addr:
            raise SimError("--address is required")
        check_own_address(addr)
        self.address = str(ipaddress.IPv4Address(addr))
        self.mac = parse_mac(cfg["mac"]) if cfg.get("mac") else \
            bytes([0x02, 0x48, 0x17, 0, 0, int(self.address.split(".")[3])])
        self.password = pad_password(cfg["password"])
        fp = cfg["factory_password"]
        self.factory_password = pad_password(fp if fp is not None else cfg["password"])
        self.command_port = int_value(cfg["command_port"])
        self.query_port = int_value(cfg["query_port"])
        self.broadcast_port = int_value(cfg["broadcast_port"])
        self.poll_port = int_value(cfg["poll_port"])
        self.netmask = cfg["netmask"]
        self.gateway = cfg["gateway"]
        self.net_flags = int_value(cfg["net_flags"])
        # The status settings a receiver after T8 reports and a network
        # message changes.
        self.unicast_status_ip = str(cfg["unicast_status_ip"])
        self.unicast_status_port = int_value(cfg["unicast_status_port"])
        self.status_port = int_value(cfg["status_port"])
        self.transfer_key, self.transfer_addend = transfer_settings()
        self.private = private_netns()
        if not self.private and not cfg["host_netns"]:
            raise SimError("not in a private network namespace (run it through tests/e2e/netns, "
                           "or give --host-netns)")
        self.broadcasts_allowed = self.private

        if cfg["status_packet_length"] is None:
            cfg["status_packet_length"] = family.status.length
        if cfg["status_mac_offset"] is None:
            cfg["status_mac_offset"] = family.status.mac_offset
        if cfg["generic_poll"] is None:
            cfg["generic_poll"] = family.generic_poll
        if cfg["query_answer"] not in ("discovery", "status"):
            raise SimError("--query-answer is discovery or status")
        if cfg["status_broadcast_port"] is not None:
            target = cfg["status_broadcast_target"]
            if not is_loopback(target) and not (target == "255.255.255.255" and self.broadcasts_allowed):
                raise SimError("status packets go to 127.0.0.0/8 only, or broadcast inside "
                               "a private namespace")

        self.kinds = {name: svc.kind for name, svc in self.services().items()}
        self.refused = {self.service_of(x, families) for x in cfg["refuse"]}
        self.fault_scope = {self.service_of(x, families) for x in cfg["fault_scope"]}
        self.fault_after = {self.service_of(x, families) for x in cfg["fault_after"]}
        self.fault_count = 0

        # Tables the receiver keeps, and what a factory reset restores.
        self.tables = {name: bytearray(t) for name, t in self.initial_tables().items()}
        self.factory_tables = {name: bytes(t) for name, t in self.tables.items()}
        self.counts = {}
        self.silent_until = 0.0
        self.current_faulted = False
        self.arrival = None
        self.outbox = []
        self.quick_query = False

        self.own_ports = self.ports_to_bind()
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

    def service_of(self, text, families):
        """Service or port name of a --refuse or --fault-scope item: a name
        some family knows, or a number (this family's meaning first)."""
        try:
            number = int(str(text), 0)
        except ValueError:
            if not any(text in fam.receiver.service_names() for fam in families):
                raise SimError("unknown service: %s" % text)
            return text
        for cls in [type(self)] + [fam.receiver for fam in families]:
            if number in cls.NUMBERED_SERVICES:
                return cls.NUMBERED_SERVICES[number]
        raise SimError("unknown service number: %s" % text)

    def ports_to_bind(self):
        """The ports of the own address, in the order they are bound."""
        cfg = self.cfg
        ports = []
        if cfg["query"]:
            ports.append(Port("query", "query_port", service=self.QUERY))
        if cfg["broadcast"] and self.broadcasts_allowed:
            # The reply to a broadcast goes out from the receiver's own
            # address on the discovery port.
            ports.append(Port("broadcast", "broadcast_port", service=self.BROADCAST, broadcast=True))
        if cfg["generic_poll"] and not any(p.poll for p in self.PORTS):
            ports.append(Port("poll", "poll_port", poll=True))
        ports.extend(self.PORTS)
        if cfg["status_broadcast_port"] is not None:
            ports.append(Port("status_tx", 0, broadcast=True))
        return ports

    # ---- what a family module overrides

    def initial_tables(self):
        """The tables kept at start ({name: bytes}); a factory reset brings
        them back."""
        return {}

    def family_state(self):
        """The family's part of the state file (nested; flattened with dots)."""
        return {}

    def status_packet(self):
        """The generic status packet (the poll answer and the broadcasts)."""
        return build_generic_status(self.cfg, self.mac, self.code, self.family.status.fields)

    def signature_ok(self, data):
        return signature_ok(self.mac, self.password, data)

    # ---- sockets

    def number_of(self, port, changes=None):
        if isinstance(port.number, str):
            if changes and port.number in changes:
                return changes[port.number]
            return getattr(self, port.number)
        return port.number

    def open_socket(self, addr, number, port):
        """Binds the socket of one port and listens on it."""
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        if port.reuse or port.broadcast:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if port.broadcast:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        try:
            s.bind((addr, number))
        except OSError:
            s.close()
            raise
        s.setblocking(False)
        self.sel.register(s, selectors.EVENT_READ, port)
        self.socks[port.name] = s
        return s

    def close_socket(self, name):
        s = self.socks.pop(name, None)
        if s is not None:
            self.sel.unregister(s)
            s.close()

    def start(self):
        cfg = self.cfg
        for port in self.own_ports:
            self.open_socket(self.address, self.number_of(port), port)
        if cfg["broadcast"] and self.broadcasts_allowed:
            rx = Port("broadcast_rx", "broadcast_port", service=self.BROADCAST, broadcast=True)
            try:
                self.open_socket("255.255.255.255", self.broadcast_port, rx)
            except OSError:
                self.open_socket("0.0.0.0", self.broadcast_port, rx)
        if cfg["reply_from"]:
            host, _, port = cfg["reply_from"].rpartition(":")
            if not is_loopback(host):
                raise SimError("--reply-from must be in 127.0.0.0/8")
            self.open_socket(host, int(port), Port("reply_from", int(port), reuse=True))
        if cfg["status_broadcast_port"] is not None:
            self.schedule(0.0, self.send_status_broadcast)
        self.write_state()

    def move_to(self, address, changes, replaced):
        """Binds the own sockets anew on address, with the port attributes
        in changes ({attribute: number}) set: on the same address only those
        whose number changes (the query and poll sockets, bound without
        address reuse, stay), on another address every one.  The sockets
        replaced go to `replaced`; when a bind fails every old socket stays."""
        moving = [p for p in self.own_ports
                  if address != self.address or self.number_of(p, changes) != self.number_of(p)]
        old = {}
        for p in moving:
            s = self.socks.pop(p.name)
            self.sel.unregister(s)
            old[p.name] = s
        opened = []
        for p in moving:
            try:
                self.open_socket(address, self.number_of(p, changes), p)
            except OSError as e:
                print("rxsim: cannot move to %s:%d: %s" % (address, self.number_of(p, changes), e),
                      file=sys.stderr)
                for name in opened:
                    self.close_socket(name)
                for q in moving:
                    self.sel.register(old[q.name], selectors.EVENT_READ, q)
                    self.socks[q.name] = old[q.name]
                return False
            opened.append(p.name)
        replaced.extend(old.values())
        self.address = address
        for attr, number in changes.items():
            setattr(self, attr, number)
        self.write_state()
        return True

    def move_network(self, address, changes=None):
        """After a network message: the sockets are bound on the new address
        (and ports) at once, before the echo leaves, so that a peer that turns
        there as soon as it has the echo finds the receiver; the old ones are
        closed by the action returned, to run once the echo is out.  Nothing
        moves with --no-network-move, or to an address outside 127.0.0.0/8."""
        changes = dict(changes or {})
        replaced = []

        def close_replaced():
            for old in replaced:
                old.close()

        if not self.cfg["network_move"]:
            return close_replaced
        if address == self.address and all(getattr(self, a) == n for a, n in changes.items()):
            return close_replaced
        try:
            check_own_address(address)
            for attr, number in changes.items():
                if number == 0:
                    raise SimError("%s 0" % attr.replace("_", " "))
        except SimError as e:
            print("rxsim: staying on %s: %s" % (self.address, e), file=sys.stderr)
            return close_replaced
        self.move_to(address, changes, replaced)
        return close_replaced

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

        state = {
            "address": self.address,
            "command_port": self.command_port,
            "netmask": self.netmask,
            "gateway": self.gateway,
            "net_flags": self.net_flags,
            "mac": mac_text(self.mac),
            "device_code": self.code,
            "family": self.family.name,
            "password": self.password.rstrip(b"\0").decode("latin-1"),
            "count": dict(self.counts),
        }
        state.update(self.family_state())
        walk("", state)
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

    def count(self, service):
        self.counts[service] = self.counts.get(service, 0) + 1
        self.write_state()

    # ---- stored tables

    def store_table(self, service, table, sock, peer, data):
        """A write: the payload of the signed frame (after the command word,
        before the random word and the signature) becomes the table; echoed."""
        self.tables[table] = bytearray(data[2:len(data) - 22])
        self.write_state()
        return self.reply(service, sock, peer, self.echo(data))

    def answer_table(self, service, table, sock, peer, data):
        return self.reply(service, sock, peer, bytes(data[:2]) + bytes(self.tables[table]))

    def restore_factory(self):
        """Tables and password back to their start values."""
        self.tables = {name: bytearray(t) for name, t in self.factory_tables.items()}
        self.password = self.factory_password
        self.write_state()

    def restarted(self):
        """After a reset: silent for --reset-silence-ms."""
        silence = int_value(self.cfg["reset_silence_ms"]) / 1000.0
        if silence > 0:
            self.silent_until = time.monotonic() + silence

    def change_password(self, sock, peer, data, start):
        """A password change: the MAC address and two zero bytes, then the new
        password (zero padded), each an 8-byte TEA block under the transfer
        key from byte `start`; the signature over the bytes before it, as
        they were before enciphering, keyed with the MAC address and the new
        password.  Echoed once taken."""
        plain = bytearray(data)
        plain[start:start + 8] = tea_decrypt(self.transfer_key, data[start:start + 8])
        plain[start + 8:start + 16] = tea_decrypt(self.transfer_key, data[start + 8:start + 16])
        if bytes(plain[start:start + 6]) != self.mac or plain[start + 6:start + 8] != b"\0\0":
            return "bad-password-block"
        new_password = bytes(plain[start + 8:start + 16])
        if not signature_ok(self.mac, new_password, bytes(plain)):
            return "bad-signature"
        verdict = self.accept("password")
        if verdict:
            return verdict
        self.password = new_password
        self.write_state()
        return self.reply("password", sock, peer, self.echo(data))

    def echo(self, data):
        return data if self.cfg["echo"] == "full" else data[:2]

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

    def in_scope(self, service, names):
        return service in names or (self.arrival is not None and self.arrival.name in names)

    def faulted(self, service):
        if self.fault_scope and not self.in_scope(service, self.fault_scope):
            return False
        if self.fault_after and not any(self.counts.get(name, 0) for name in self.fault_after):
            return False
        times = int_value(self.cfg["fault_times"])
        return times == 0 or self.fault_count < times

    def mutate(self, service, reply):
        """Applies the content faults to a reply."""
        cfg = self.cfg
        reply = bytearray(reply)
        kind = self.kinds.get(service, COMMAND)
        if cfg["wrong_mac"]:
            wrong = bytes([0x02, 0x48, 0x17, self.mac[3] ^ 0xFF, self.mac[4] ^ 0x5A, self.mac[5] ^ 0xA5])
            if kind == DISCOVERY and len(reply) >= 26:
                reply[20:26] = wrong
            elif kind == STATUS:
                off = int_value(cfg["status_mac_offset"])
                if off + 6 <= len(reply):
                    reply[off:off + 6] = wrong
        if cfg["wrong_code"]:
            if kind == DISCOVERY and len(reply) >= 4:
                put_u16(reply, 2, self.code ^ 0x0300)
            elif kind == STATUS and len(reply) > 32:
                reply[32] ^= 0x0F
        if cfg["wrong_word"] and kind == COMMAND and len(reply) >= 2:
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
            if kind in ("macs", "foreign") and len(reply) >= 26 and self.kinds.get(service) == DISCOVERY:
                d = bytearray(reply)
                tail = bytes([random.randrange(256) for _ in range(3)])
                d[20:26] = (bytes([0x02, 0x48, 0x17]) if kind == "macs" else bytes([0x00, 0x11, 0x22])) + tail
                out.append(d)
            else:
                # Never the reply's command word, and never a model's code
                # at byte 32 (so no junk passes for a status packet, even
                # where the receiver's MAC is not known yet), of assorted
                # lengths.
                length = [len(reply), 1, len(reply) + 1, 40, 94][i % 5]
                d = bytearray(random.randrange(256) for _ in range(max(length, 1)))
                d[0] = reply[0] ^ 0x55 if reply else 0x55
                if len(d) > 32:
                    d[32] = 0
                out.append(d)
        return out

    def gate(self, service):
        """Decides whether a request of this service (on the port it came
        to) is answered at all.  Returns a verdict when it is dropped
        (refused, silent), else None; a dropped request is not acted on
        either.  Notes whether the faults apply to the reply that follows."""
        self.current_faulted = False
        if self.in_scope(service, self.refused):
            return "refused"
        if time.monotonic() < self.silent_until:
            return "silent-after-reset"
        if self.faulted(service):
            self.fault_count += 1
            self.current_faulted = True
            if self.cfg["silent"]:
                return "silent"
        return None

    def accept(self, service):
        """A well-formed request: counted, then gate()."""
        self.count(service)
        return self.gate(service)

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
        packet = self.status_packet()
        peer = (cfg["status_broadcast_target"], int_value(cfg["status_broadcast_port"]))
        self.arrival = None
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

    def answer_discovery(self, service, sock, peer, data):
        """A DiscoveryRequest (a query, a broadcast, a probe): the
        DiscoveryReply from sock."""
        if not discovery_request_ok(data):
            return "bad-request"
        return self.accept(service) or self.reply(service, sock, peer, self.discovery_reply())

    def answer_query(self, sock, peer, data):
        """The query by address: the DiscoveryReply, or with --query-answer
        status the status packet (as some receivers answer it)."""
        if self.cfg["query_answer"] != "status":
            return self.answer_discovery("query", sock, peer, data)
        if not discovery_request_ok(data):
            return "bad-request"
        return self.accept("query") or self.reply("query", sock, peer, self.status_packet())

    def answer_broadcast(self, sock, peer, data):
        return self.answer_discovery("broadcast", self.socks.get("broadcast", sock), peer, data)

    def answer_poll(self, sock, peer, data):
        if data != POLL_REQUEST:
            return "bad-request"
        return self.accept("poll") or self.reply("poll", sock, peer, self.status_packet())

    def dispatch(self, port, sock, peer, data):
        """The verdict on one datagram that came to port, after answering it."""
        if port.before is not None:
            verdict = getattr(self, port.before)(sock, peer, data)
            if verdict is not None:
                return verdict
        if port.poll and (data == POLL_REQUEST or not (port.words or port.service)):
            if not self.cfg["generic_poll"]:
                return "bad-request"
            return self.answer_poll(sock, peer, data)
        service = port.service
        if port.words:
            if len(data) < 2:
                return "bad-length"
            service = port.words.get(u16(data, 0), port.service)
            if service is None:
                return "unknown-command"
        if service is None:
            return "ignored"
        return self.serve(service, sock, peer, data)

    def serve(self, service, sock, peer, data):
        if not service.length_ok(self, len(data)):
            return "bad-length"
        if not service.signed:
            return service.call(self, sock, peer, data)
        if not self.signature_ok(data):
            return "bad-signature"
        return self.accept(service.name) or service.call(self, sock, peer, data)

    def handle(self, port, sock):
        try:
            data, peer = sock.recvfrom(65535)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as e:
            print("rxsim: receive failed: %s" % e, file=sys.stderr)
            return
        local = sock.getsockname()
        if not is_loopback(peer[0]):
            self.record(port.role, local, peer, data, "peer-not-loopback")
            return
        self.arrival = port
        data = bytes(data)
        if self.quick_query and port.role == "query" and self.answer_query_at_once(sock, local, peer, data):
            return
        verdict = self.dispatch(port, sock, peer, data)
        self.record(port.role, local, peer, data, verdict)
        self.flush()

    def answer_query_at_once(self, sock, local, peer, data):
        """The first query after a restart (a new login that waits only a few
        milliseconds) is answered before it is recorded and the state file
        rewritten.  True when it was answered."""
        if not discovery_request_ok(data) or self.gate("query") is not None:
            return False
        self.quick_query = False
        self.send_raw(sock, self.discovery_reply(), peer)
        self.count("query")
        self.record("query", local, peer, data, "ok")
        return True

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
                if key.data == "wakeup":
                    try:
                        os.read(rd, 256)
                    except BlockingIOError:
                        pass
                elif key.data == "stdin":
                    if not os.read(key.fd, 4096):
                        self.stop = True
                else:
                    self.handle(key.data, key.fileobj)
            self.run_due()
        for name in list(self.socks):
            self.close_socket(name)
        if self.record_file is not None:
            self.record_file.close()

    def on_signal(self, signum, frame):
        self.stop = True
