#!/usr/bin/env python3
"""rxsim: a simulated satellite receiver for the rxmt end-to-end tests.

One process plays one receiver on its own loopback address 127.0.0.N.  The
model (--model, or --family) picks the family module that plays it:

  t8sim.py      the T8 family and its command protocol
  tplussim.py   the TPlus family (T6 and T4-plus) and its configuration ports
  t6vsim.py     the T6V family (T6V, T6VCA) and its configuration ports
  tj8sim.py     the TJ8 family (T8N) and its configuration ports
  t4jsim.py     the T4J receiver and the legacy broadcasters
  statussim.py  the families the bench only discovers and polls
  examplesim.py an example family (--family example) for the core's tests

all built on simcore.py (sockets, record, state, faults, discovery, the
generic status poll and broadcasts, network moves), with the message layouts
and the signature, TEA and CRC code of simwire.py.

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

import sys

import examplesim
import simcore
import statussim
import t4jsim
import t6vsim
import t8sim
import tj8sim
import tplussim

from simwire import SimError, self_test

# Every family a simulator can play; a model name or device code belongs to
# the first family that lists it.
FAMILIES = (t8sim.FAMILIES + tplussim.FAMILIES + tj8sim.FAMILIES + t6vsim.FAMILIES + t4jsim.FAMILIES +
            statussim.FAMILIES + examplesim.FAMILIES)


def main(argv):
    try:
        args, cfg = simcore.parse_args(argv, FAMILIES)
        if args.self_test:
            ok = self_test()
            print("self-test %s" % ("passed" if ok else "FAILED"))
            return 0 if ok else 1
        family, code = simcore.resolve_model(cfg, FAMILIES)
        sim = family.receiver(cfg, family, code, FAMILIES)
        sim.start()
        sim.run()
        return 3 if sim.expired else 0
    except (SimError, OSError) as e:
        print("rxsim: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
