# Sourced by demo.sh and bench/switch_bench.sh, inside a private network
# namespace: starts the test bench's simulated receiver in the background and
# waits until it answers.
#
#   start_simulated_receiver WORKDIR RXSIM-OPTIONS...
#
# Sets $sim to its process id (the caller stops it); ends the calling script
# with status 1 when the receiver does not start within ten seconds.
start_simulated_receiver() {
  sim_work=$1
  shift
  python3 -S "$here/tests/sim/rxsim.py" --ignore-stdin "$@" >"$sim_work/sim.out" 2>"$sim_work/sim.err" &
  sim=$!
  sim_tries=0
  until grep -q READY "$sim_work/sim.out" 2>/dev/null; do
    sim_tries=$((sim_tries + 1))
    if [ "$sim_tries" -gt 100 ] || ! kill -0 "$sim" 2>/dev/null; then
      echo "$0: the simulated receiver did not start:" >&2
      cat "$sim_work/sim.err" >&2
      exit 1
    fi
    sleep 0.1
  done
}
