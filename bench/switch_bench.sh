#!/bin/sh
# Switch-mode benchmark (not a test): N runs of
#   rxmt -ip 127.0.0.5 -pw ... -shdev -shlan -shsat -shlnb
# against a simulated T8S2 receiver in a private network namespace, and N
# runs of rxmt -help; reports the median and worst wall time and the peak
# resident memory of rxmt. Then the construction benchmark: the median time
# to build each model's receiver object from its datagram (1000 times each).
#
#   bench/switch_bench.sh [N]        N defaults to 50
#
# Measures the build of ./run.sh (build/rxmt, no sanitizers), building it
# first; RXMT_BIN=/path/to/rxmt measures another binary instead.
# Targets on loopback: median below 30 ms for the login and screens, peak
# resident memory below 8 MB.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-50}

if [ "${RXMT_BENCH_INSIDE:-}" != 1 ]; then
  case "$runs" in
    '' | *[!0-9]*) echo "usage: $0 [runs]" >&2; exit 2 ;;
  esac
  if [ -z "${RXMT_BIN:-}" ]; then
    "$here/tools/deps.sh"
    cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$here/build" --target rxmt -j"$(nproc)" >/dev/null
    RXMT_BIN="$here/build/rxmt"
  fi
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$here/build" --target construct_bench -j"$(nproc)" >/dev/null
  RXMT_BIN=$(cd "$(dirname "$RXMT_BIN")" && pwd)/$(basename "$RXMT_BIN")
  export RXMT_BIN RXMT_BENCH_INSIDE=1
  exec unshare -rn sh "$here/bench/switch_bench.sh" "$runs"
fi

# Inside the namespace from here on.
ip link set lo up
work=$(mktemp -d)
sim=""
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; rm -rf "$work"' EXIT
. "$here/tools/sim_receiver.sh"
start_simulated_receiver "$work" --address 127.0.0.5 --model T8S2 --mac 02-48-17-c0-00-05 \
  --password bench123 --command-port 9100 --lifetime-s 600

g++ -O2 -o "$work/run_measured" "$here/bench/run_measured.cpp"

python3 - "$RXMT_BIN" "$runs" "$work" <<'PY'
import os, statistics, subprocess, sys

binary, runs, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
measure = os.path.join(work, "run_measured")
cases = [
    ("login + -shdev -shlan -shsat -shlnb",
     [binary, "-ip", "127.0.0.5", "-pw", "bench123", "-shdev", "-shlan", "-shsat", "-shlnb"], "Device Type:"),
    ("-help", [binary, "-help"], "-shsat"),
    # What starting any process costs on this machine, for comparison.
    ("/bin/true (process start only)", ["/bin/true"], ""),
]

def run_once(argv, output):
    # One run through the small launcher: wall ms, peak RSS KB, exit status,
    # CPU ms.
    line = subprocess.run([measure, output] + argv, capture_output=True, text=True).stdout.split()
    return int(line[0]) / 1000.0, int(line[1]), int(line[2]), int(line[3]) / 1000.0

failed = False
print("rxmt: %s" % binary)
print("%-38s %5s %10s %10s %12s %12s" % ("run", "n", "median ms", "worst ms", "peak RSS KB", "median CPU ms"))
for name, args, expect in cases:
    # A first run whose output is checked, then the measured ones.
    first = os.path.join(work, "first.out")
    _, peak, code, _ = run_once(args, first)
    with open(first, errors="replace") as f:
        text = f.read()
    if code != 0 or expect not in text:
        print("%s: exit status %d, output:\n%s" % (name, code, text))
        failed = True
        continue
    walls, cpus = [], []
    for _ in range(runs):
        wall, rss, code, cpu = run_once(args, "-")
        if code != 0:
            print("%s: exit status %d" % (name, code))
            failed = True
            break
        walls.append(wall)
        cpus.append(cpu)
        peak = max(peak, rss)
    if walls:
        print("%-38s %5d %10.2f %10.2f %12d %12.2f" % (name, len(walls), statistics.median(walls), max(walls), peak,
                                                       statistics.median(cpus)))
print("targets: login and screens median < 30 ms; peak RSS of rxmt < 8192 KB")
sys.exit(1 if failed else 0)
PY

echo
"$here/build/construct_bench" 1000
