#!/usr/bin/env bash
# Makes sure a DNS-SD daemon answers. When none runs, starts the system D-Bus and a private
# avahi-daemon confined to the loopback interface, so that no announcement leaves the machine.
set -uo pipefail

reachable() { timeout 5 avahi-browse -at -p >/dev/null 2>&1; }
reachable && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

if ! [ -S /run/dbus/system_bus_socket ] || ! timeout 3 dbus-send --system --print-reply \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ListNames >/dev/null 2>&1; then
    "${sudo[@]}" mkdir -p /run/dbus
    "${sudo[@]}" rm -f /run/dbus/pid /run/dbus/system_bus_socket
    "${sudo[@]}" dbus-daemon --system --fork || { echo "could not start D-Bus" >&2; exit 1; }
fi

"${sudo[@]}" ip link set lo multicast on 2>/dev/null || true
conf=/run/satchel-avahi.conf
"${sudo[@]}" tee "$conf" >/dev/null <<'CONF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
[rlimits]
CONF
"${sudo[@]}" avahi-daemon --kill >/dev/null 2>&1 || true
"${sudo[@]}" avahi-daemon -D -f "$conf" --no-drop-root --no-chroot || { echo "could not start avahi-daemon" >&2; exit 1; }

for _ in $(seq 1 50); do
    reachable && exit 0
    sleep 0.2
done
echo "the DNS-SD daemon did not answer" >&2
exit 1
