#!/usr/bin/env python3
"""Receiver side of the firmware download protocol, for tests.

A FirmwareReceiver answers, on a UDP socket bound to the receiver's command
port, the download mode request (type 2), the data blocks (type 6) with a reply
code each, and the start firmware request (type 3). It checks every request
with its own CRC (binascii.crc_hqx: CRC-16, polynomial 0x1021, initial value
0xFFFF) and records every datagram it got.

Standard library only. Importable (FirmwareReceiver, crc16, build_* helpers)
and runnable as a script:

  fwsim.py --address 127.0.0.2 --port 0 [--image-size N] [--bad-crc-block K]
           [--silent] [--silent-from-block K] [--code K=CODE ...]
           [--no-start-reply] [--record FILE] [--timeout SECONDS]

The script prints "READY <port>" once bound, appends one hex line per datagram
received to the record file, and ends after answering the start request or
after the time-out.
"""

import argparse
import binascii
import socket
import struct
import sys
import time

TYPE_MODE = 2
TYPE_START = 3
TYPE_DATA = 6

BLOCK_BYTES = 1200
PACKET_BYTES = 1212
DATA_LENGTH_FIELD = 604

ACCEPTED = 8000
COMPLETE = 8001
SESSION_ERROR = 8002
CHECKSUM_ERROR = 8003
FILE_SIZE_ERROR = 8005


def crc16(data):
    return binascii.crc_hqx(bytes(data), 0xFFFF)


def build_frame(type_word, body=b""):
    """type, length (words after the length word, CRC included), body, CRC."""
    if len(body) % 2:
        body += b"\0"
    head = struct.pack(">HH", type_word, len(body) // 2 + 1) + body
    return head + struct.pack(">H", crc16(head))


def _text_field(text, width):
    raw = text.encode("latin-1")[: width - 1] if text else b""
    return raw + b"\0" * (width - len(raw))


def build_mode_reply(loader="1.05", application="2.10", cam_word=0, cam_firmware="",
                     cam_part="", boot_major="", boot_minor=""):
    """Download mode reply: texts at 4, 10, 76, 140, 172, 188; word at 74."""
    reply = bytearray(206)
    struct.pack_into(">HH", reply, 0, TYPE_MODE, (len(reply) - 4) // 2)
    reply[4:10] = _text_field(loader, 6)
    reply[10:74] = _text_field(application, 64)
    struct.pack_into(">H", reply, 74, cam_word)
    reply[76:140] = _text_field(cam_firmware, 64)
    reply[140:172] = _text_field(cam_part, 32)
    reply[172:188] = _text_field(boot_major, 16)
    reply[188:204] = _text_field(boot_minor, 16)
    struct.pack_into(">H", reply, 204, crc16(reply[:204]))
    return bytes(reply)


def build_block_reply(code):
    return build_frame(TYPE_DATA, struct.pack(">H", code))


def build_start_reply():
    return build_frame(TYPE_START)


def control_request_ok(data, type_word):
    return (len(data) == 6 and struct.unpack(">HH", data[:4]) == (type_word, 1)
            and struct.unpack(">H", data[4:6])[0] == crc16(data[:4]))


class FirmwareReceiver:
    """Receiver side of one or more downloads on a bound UDP socket.

    image_size: the code size the receiver expects; the block that completes
      it is answered with complete_code. None: a block with fewer than 600
      data words completes the download (an exact multiple of 1200 bytes then
      never completes).
    bad_crc_block: the block sequence answered with 8003 whatever its CRC.
    codes: {sequence: code} answers that replace the normal one.
    silent: answer nothing at all. silent_from_block: answer no block from
      this sequence on. answer_start: answer the start request.
    """

    def __init__(self, sock, image_size=None, bad_crc_block=None, codes=None, silent=False,
                 silent_from_block=None, answer_start=True, complete_code=COMPLETE,
                 mode_reply=None, on_datagram=None):
        self.sock = sock
        self.image_size = image_size
        self.bad_crc_block = bad_crc_block
        self.codes = dict(codes or {})
        self.silent = silent
        self.silent_from_block = silent_from_block
        self.answer_start = answer_start
        self.complete_code = complete_code
        self.mode_reply = mode_reply if mode_reply is not None else build_mode_reply()
        self.on_datagram = on_datagram
        self.received = []      # (bytes, (address, port)) of every datagram
        self.replies = []       # (bytes, (address, port)) of every answer sent
        self.mode_requests = 0
        self.start_requests = 0
        self.crc_errors = 0
        self.started = False
        self._new_session()

    def _new_session(self):
        self.session = None
        self.next_sequence = 0
        self.image = bytearray()
        self.completed = False

    def reply_for(self, data):
        """The answer to one request, or None for silence."""
        if self.silent or len(data) < 2:
            return None
        type_word = struct.unpack(">H", data[:2])[0]
        if type_word == TYPE_MODE:
            if not control_request_ok(data, TYPE_MODE):
                return None
            self.mode_requests += 1
            self._new_session()
            return self.mode_reply
        if type_word == TYPE_START:
            if not control_request_ok(data, TYPE_START):
                return None
            self.start_requests += 1
            self.started = True
            return build_start_reply() if self.answer_start else None
        if type_word == TYPE_DATA:
            return self._block_reply(data)
        return None

    def _block_reply(self, data):
        if len(data) != PACKET_BYTES:
            return None
        _, length, session, sequence, words = struct.unpack(">HHHHH", data[:10])
        if self.silent_from_block is not None and sequence >= self.silent_from_block:
            return None
        if crc16(data[:-2]) != struct.unpack(">H", data[-2:])[0]:
            self.crc_errors += 1
            return build_block_reply(CHECKSUM_ERROR)
        if sequence == self.bad_crc_block:
            return build_block_reply(CHECKSUM_ERROR)
        if sequence in self.codes:
            return build_block_reply(self.codes[sequence])
        if self.session is None:
            self.session = session
        if (length != DATA_LENGTH_FIELD or session != self.session
                or sequence != self.next_sequence):
            return build_block_reply(SESSION_ERROR)
        if words > BLOCK_BYTES // 2 or any(data[10 + 2 * words:PACKET_BYTES - 2]):
            return build_block_reply(FILE_SIZE_ERROR)
        self.image += data[10:10 + 2 * words]
        self.next_sequence += 1
        if self.image_size is not None:
            done = len(self.image) >= self.image_size
        else:
            done = words < BLOCK_BYTES // 2
        if done:
            self.completed = True
            return build_block_reply(self.complete_code)
        return build_block_reply(ACCEPTED)

    def handle(self, data, address):
        """Records one datagram and answers it from the same socket."""
        self.received.append((bytes(data), address))
        if self.on_datagram:
            self.on_datagram(data, address)
        reply = self.reply_for(data)
        if reply is not None:
            self.sock.sendto(reply, address)
            self.replies.append((reply, address))
        return reply

    def serve(self, deadline=None, until_started=False, poll=0.05):
        """Answers datagrams until the monotonic deadline, or the start request."""
        while deadline is None or time.monotonic() < deadline:
            wait = poll if deadline is None else max(0.0, min(poll, deadline - time.monotonic()))
            self.sock.settimeout(wait)
            try:
                data, address = self.sock.recvfrom(2048)
            except socket.timeout:
                continue
            except OSError:
                return
            self.handle(data, address)
            if until_started and self.started:
                return

    def blocks(self):
        """The data block packets received, in order."""
        return [d for d, _ in self.received if len(d) >= 2 and d[:2] == b"\x00\x06"]


def open_socket(address, port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((address, port))
    return sock


def _parse_code(text):
    sequence, _, code = text.partition("=")
    return int(sequence), int(code)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Simulated receiver side of a firmware download.")
    parser.add_argument("--address", default="127.0.0.2")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--image-size", type=int)
    parser.add_argument("--bad-crc-block", type=int)
    parser.add_argument("--code", type=_parse_code, action="append", default=[],
                        metavar="SEQ=CODE")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--silent-from-block", type=int)
    parser.add_argument("--no-start-reply", action="store_true")
    parser.add_argument("--record")
    parser.add_argument("--timeout", type=float, default=60.0)
    args = parser.parse_args(argv)

    if not args.address.startswith("127."):
        parser.error("the simulator binds loopback addresses only")
    sock = open_socket(args.address, args.port)
    record = open(args.record, "a") if args.record else None

    def write_record(data, _address):
        if record:
            record.write(binascii.hexlify(data).decode() + "\n")
            record.flush()

    receiver = FirmwareReceiver(sock, image_size=args.image_size,
                                bad_crc_block=args.bad_crc_block, codes=dict(args.code),
                                silent=args.silent, silent_from_block=args.silent_from_block,
                                answer_start=not args.no_start_reply, on_datagram=write_record)
    print("READY %d" % sock.getsockname()[1], flush=True)
    try:
        receiver.serve(deadline=time.monotonic() + args.timeout, until_started=True)
    finally:
        sock.close()
        if record:
            record.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
