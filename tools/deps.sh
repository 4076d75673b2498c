#!/bin/sh
# Installs the Debian packages rxmt and its tests need, when one is missing.
set -e
need=""
# clang and its runtime libraries (libFuzzer, the sanitizers) build the fuzz targets.
for p in cmake g++ make libtinyxml-dev libgtest-dev libssl-dev python3 iproute2 util-linux clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done
[ -z "$need" ] && exit 0
echo "Installing:$need" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need >/dev/null
