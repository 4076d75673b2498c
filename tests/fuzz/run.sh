#!/bin/sh
# Runs one fuzz target for a bounded time: run.sh TARGET SEEDS WORK SECONDS.
# The seeds are only read; new inputs and any crashing input go below WORK,
# which starts empty on every run. Any crash, sanitizer report, leak or
# input slower than 20 s fails the run.
set -e
target=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
exec "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
