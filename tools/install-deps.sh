#!/usr/bin/env bash
# Makes sure the machine has the Debian packages the build and the checks use.
# Installs whatever is missing with apt-get (as root); prints what it does.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
      clang libclang-rt-14-dev valgrind binutils
      zlib1g-dev libffi-dev libbz2-dev liblzma-dev libsqlite3-dev libreadline-dev libncurses-dev uuid-dev
      dpkg-dev xz-utils)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "install-deps: installing ${missing[*]}" >&2
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: not root; install these packages first: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get -q update >&2
apt-get -q install -y --no-install-recommends "${missing[@]}" >&2
