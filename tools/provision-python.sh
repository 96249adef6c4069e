#!/usr/bin/env bash
# Provides a CPython 3.13 interpreter with headers, pytest and scikit-build-core.
# Prints the interpreter's path on the last line of stdout.
#
# Uses python3.13 from PATH when it runs and has its headers; otherwise builds
# one from Debian trixie's source package into a cache outside the clone and
# unpacks the pure-Python test and build tools into its site-packages. Nothing
# is installed system-wide.
#
#   tools/provision-python.sh           release interpreter
#   tools/provision-python.sh --debug   debug interpreter (--with-pydebug)
set -euo pipefail

flavour=release
[ "${1:-}" = "--debug" ] && flavour=debug

cache="${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}"
prefix="$cache/cpython-3.13-$flavour"
log() { echo "provision: $*" >&2; }

has_tools() {
    "$1" - <<'PY' >/dev/null 2>&1
import sys, sysconfig, os
assert sys.version_info[:2] == (3, 13)
assert os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h"))
import pytest, scikit_build_core  # noqa: F401
PY
}

if [ "$flavour" = release ] && command -v python3.13 >/dev/null 2>&1; then
    sys_py=$(command -v python3.13)
    if has_tools "$sys_py"; then
        echo "$sys_py"
        exit 0
    fi
fi

if [ -x "$prefix/bin/python3.13" ] && has_tools "$prefix/bin/python3.13"; then
    echo "$prefix/bin/python3.13"
    exit 0
fi

# --- private apt configuration pointing at trixie -------------------------
aptdir="$cache/apt"
mkdir -p "$aptdir/lists/partial" "$aptdir/archives/partial" "$aptdir/parts" "$aptdir/prefs"
uri=$(grep -rhoE '^(URIs:|deb(-src)?)[[:space:]]+[^[:space:]]+' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null \
      | grep -v -- '-security' | grep -oE '(https?|file)://[^[:space:]]+/debian/?$' | head -n 1 || true)
if [ -z "$uri" ]; then
    # one-line format: "deb URI suite ..." (field 2)
    uri=$(grep -rhE '^deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
          | awk '{print $2}' | grep -v -- '-security' | head -n 1 || true)
fi
[ -n "$uri" ] || { log "no Debian archive URI found in /etc/apt"; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$aptdir/sources.list" <<SRC
deb [signed-by=$keyring] $uri trixie main
deb-src [signed-by=$keyring] $uri trixie main
SRC
cat > "$aptdir/apt.conf" <<CONF
Dir::Etc::SourceList "$aptdir/sources.list";
Dir::Etc::SourceParts "$aptdir/parts";
Dir::Etc::PreferencesParts "$aptdir/prefs";
Dir::State::Lists "$aptdir/lists";
Dir::State::status "/dev/null";
Dir::Cache "$aptdir/cache";
Dir::Cache::Archives "$aptdir/archives";
APT::Get::AllowUnauthenticated "false";
CONF
export APT_CONFIG="$aptdir/apt.conf"
mkdir -p "$aptdir/cache"
log "updating private package lists (trixie)"
apt-get -q update >&2

# --- build CPython 3.13 ----------------------------------------------------
src="$cache/src"
mkdir -p "$src"
if ! ls "$src"/python3.13_*.orig.tar.* >/dev/null 2>&1; then
    log "downloading the python3.13 source package"
    (cd "$src" && apt-get -q source --download-only python3.13 >&2)
fi
tarball=$(ls "$src"/python3.13_*.orig.tar.* | head -n 1)
build="$cache/build-$flavour"
rm -rf "$build"
mkdir -p "$build"
tar -xf "$tarball" -C "$build" --strip-components=1
conf=(--prefix="$prefix")
[ "$flavour" = debug ] && conf+=(--with-pydebug)
log "building CPython ($flavour) into $prefix"
(cd "$build" && ./configure -q "${conf[@]}" >&2 && make -s -j"$(nproc)" >&2 && make -s install >&2) \
    > "$cache/build-$flavour.log" 2>&1 || { tail -n 50 "$cache/build-$flavour.log" >&2; exit 1; }
rm -rf "$build"

# --- pure-Python tools from trixie ----------------------------------------
debs="$cache/debs"
mkdir -p "$debs"
pkgs=(python3-pytest python3-pluggy python3-iniconfig python3-packaging
      python3-scikit-build-core python3-pathspec)
(cd "$debs" && apt-get -q download "${pkgs[@]}" >&2)
site=$("$prefix/bin/python3.13" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
for deb in "$debs"/*.deb; do
    x="$debs/x"
    rm -rf "$x"
    dpkg -x "$deb" "$x"
    if [ -d "$x/usr/lib/python3/dist-packages" ]; then
        cp -a "$x/usr/lib/python3/dist-packages/." "$site/"
    fi
    rm -rf "$x"
done

has_tools "$prefix/bin/python3.13" || { log "provisioned interpreter is incomplete"; exit 1; }
echo "$prefix/bin/python3.13"
