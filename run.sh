#!/bin/sh
# Installs what is missing, builds rxmt (quick when nothing changed) and runs it
# with the arguments given.
set -e
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target rxmt -j"$(nproc)" >/dev/null
exec "$here/build/rxmt" "$@"
