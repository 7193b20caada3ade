#!/bin/sh
# Installs the Debian packages of the named groups of tools/debian-packages.txt
# that are missing. As root it uses apt-get; otherwise it prints the exact
# command to run and fails, so that nothing half-configured is built.
set -eu
list="$(dirname "$0")/debian-packages.txt"
[ $# -gt 0 ] || { echo "usage: $0 GROUP..." >&2; exit 2; }

wanted=""
for group in "$@"; do
    line=$(sed -n "s/^$group:[[:space:]]*//p" "$list")
    [ -n "$line" ] || { echo "install-deps: no group '$group' in $list" >&2; exit 2; }
    wanted="$wanted $line"
done

missing=""
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $pkg" ;;
    esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "install-deps: installing$missing"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
else
    echo "install-deps: missing Debian packages. Run:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
