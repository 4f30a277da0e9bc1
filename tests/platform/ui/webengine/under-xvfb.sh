#!/bin/sh
# Runs a command on an X server of its own (Xvfb), started for it and stopped after it. The server picks a
# free display number itself and says which once it is ready, so several runs in parallel never race for one.
set -u
dir=$(mktemp -d) || exit 1
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
read -r display <"$dir/display"
if [ -z "${display:-}" ]; then
    echo "Xvfb no arranco:" >&2
    cat "$dir/xvfb.log" >&2
    rm -rf "$dir"
    exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $rc
