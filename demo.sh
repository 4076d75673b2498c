#!/bin/sh
# rxmt without hardware: builds rxmt as ./run.sh does, starts a simulated
# T8S2 receiver of the test bench on 127.0.0.5 inside a private network
# namespace (only a loopback interface: nothing leaves the machine), and runs
# rxmt against it in switch mode: login, device, LAN and satellite screens.
set -e
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != "--inside-namespace" ]; then
  "$here/tools/deps.sh"
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$here/build" --target rxmt -j"$(nproc)" >/dev/null
  if ! unshare -rn true 2>/dev/null; then
    echo "demo.sh: cannot make a private network namespace (unshare -rn):" >&2
    echo "run it as root or enable unprivileged user namespaces." >&2
    exit 1
  fi
  exec unshare -rn sh "$here/demo.sh" --inside-namespace
fi

# Inside the namespace from here on.
ip link set lo up
work=$(mktemp -d)
sim=""
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; rm -rf "$work"' EXIT
cat >"$work/receiver.json" <<'JSON'
{
  "model": "T8S2", "mac": "02-48-17-c0-00-05", "password": "demo1234", "command_port": 9100,
  "netmask": "255.255.255.0", "gateway": "127.0.0.254", "net_flags": 4,
  "dsp_version": 3, "dsp_revision": 1, "dsp_minor_revision": 7, "fpga_version": 4, "fpga_revision": 5,
  "rf": {"symbol_rate": 27500, "lband_mhz": 1250.5, "lnb_power": 1, "polarity": 1,
         "signal_type_code": 2, "auto_symbol_rate": 0, "isi_enable": 0, "gold_code": 0, "target_modcod": 0},
  "status": {"lock": 2, "signal_type": 1, "modcod": 13, "carrier_to_noise": 95, "signal_dbm": -45,
             "dvb_packets": 123456789, "mpe_packets": 4242, "ethernet_out": 4000, "ethernet_in": 300}
}
JSON
. "$here/tools/sim_receiver.sh"
start_simulated_receiver "$work" --config "$work/receiver.json" --address 127.0.0.5 --lifetime-s 120

echo "A simulated T8S2 receiver answers at 127.0.0.5 (password demo1234)."
echo
echo "\$ rxmt -ip 127.0.0.5 -pw demo1234 -shdev -shlan -shsat"
status=0
"$here/build/rxmt" -ip 127.0.0.5 -pw demo1234 -shdev -shlan -shsat || status=$?
echo "(exit status $status)"
cat <<'TEXT'

Against a real receiver on your network:
  ./run.sh -list                                    # receivers on the local subnet
  ./run.sh -ip <address> -pw <password> -shdev -shlan -shsat
  ./run.sh <address>                                # interactive shell, asks for the password
  ./run.sh -help                                    # every switch
TEXT
exit "$status"
