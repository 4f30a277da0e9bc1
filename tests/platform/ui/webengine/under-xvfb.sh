#!/bin/sh
# Runs a command on an X server of its own (Xvfb), started for it and stopped after it. The server picks a
# free display number itself and says which once it is ready, so several runs in parallel never race for one.
#   under-xvfb.sh [--screen WIDTHxHEIGHT] [--wm openbox] command [arguments...]
# --screen gives the server's screen (1280x1024 when not given); --wm openbox puts a window manager on it, so the
# windows get the frames and title bars a shop's desktop gives them; the command starts once the manager runs.
set -u
screen=1280x1024
wm=
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen=$2; shift 2 ;;
        --wm) wm=$2; shift 2 ;;
        *) break ;;
    esac
done
dir=$(mktemp -d) || exit 1
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
read -r display <"$dir/display"
if [ -z "${display:-}" ]; then
    echo "Xvfb no arranco:" >&2
    cat "$dir/xvfb.log" >&2
    rm -rf "$dir"
    exit 1
fi
manager=
if [ -n "$wm" ]; then
    if [ "$wm" != openbox ] || ! command -v openbox >/dev/null 2>&1; then
        echo "No hay gestor de ventanas '$wm' (instale el paquete openbox: scripts/deps.sh)" >&2
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        rm -rf "$dir"
        exit 1
    fi
    # Openbox runs its start-up command once it manages the screen: that command says so through a pipe.
    mkfifo "$dir/wm" || exit 1
    DISPLAY=":$display" XDG_CACHE_HOME="$dir" XDG_CONFIG_HOME="$dir" \
        openbox --sm-disable --startup "sh -c 'echo listo >\"$dir/wm\"'" >"$dir/wm.log" 2>&1 &
    manager=$!
    if ! read -r ready <"$dir/wm" || [ "$ready" != listo ]; then
        echo "El gestor de ventanas no arranco:" >&2
        cat "$dir/wm.log" >&2
        kill "$manager" "$server" 2>/dev/null
        rm -rf "$dir"
        exit 1
    fi
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
rc=$?
[ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $rc
