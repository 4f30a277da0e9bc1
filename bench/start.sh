#!/usr/bin/env bash
# The terminal's start-up, on an X server of its own (Xvfb), against its goals:
#   - start to the sign-in window, against a bare Qt Widgets dialog with the same controls
#     (bench/start/bare_dialog.cpp): median of paired runs, goal at most 1.3 times the dialog;
#   - resident memory at the main window, before any page: goal at most 60 MB;
#   - the shared libraries each has loaded at that point.
# Each program reports the moment its window is drawn through its start probe (VEXA_START_PROBE) and ends.
# The terminal works in a folder of its own, against the demo simulator; the clerk's typing at the sign-in
# window is done with xdotool. The figures mean most on an idle machine: the load average is printed too.
#
#   bench/start.sh [pairs]      (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
pairs=${1:-15}

./scripts/deps.sh --with-bench
cmake --preset default >/dev/null
cmake --build --preset default --target vexa vexa-sim bench_start_bare_dialog >/dev/null

tmp=$(mktemp -d)
xvfb=""
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# An X server that picks a free display itself and says which once it is ready.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
read -r display <"$tmp/display"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# The terminal's folder, with the simulator's demo deployment (ports of its own choosing) and no page to
# show when the main window opens.
work="$tmp/var"
mkdir -p "$work"
"$root/build/tools/sim/vexa-sim" --workdir "$work" --write-deployment --ephemeral >"$tmp/sim.log" 2>&1 &
sim=$!
for _ in $(seq 100); do [ -f "$work/.demo" ] && break; sleep 0.1; done
[ -f "$work/.demo" ] || { echo "El simulador no arranco:"; cat "$tmp/sim.log"; exit 1; }
sed -i 's/^URLINFORMACION=.*/URLINFORMACION=/' "$work/vexa-deployment.ini"

# One probe line: "<ns since the epoch> <resident KiB> <shared libraries>".
probe() { # probe <window class> <command...>: prints "<ms from start to window> <KiB> <libraries>"
  local class=$1
  shift
  local start=$EPOCHREALTIME line
  line=$(VEXA_START_PROBE=$class "$@" 2>>"$tmp/programs.log")
  awk -v s="$start" -v l="$line" 'BEGIN { split(l, f, " "); printf "%.1f %d %d\n", f[1] / 1e6 - s * 1e3, f[2], f[3] }'
}
terminal() { (cd "$work" && exec "$root/build/vexa"); }
dialog() { "$root/build/bench/bench_start_bare_dialog"; }

# Types into the first window titled "QRCliente" once it shows: fields separated by Tab, then Enter.
type_in() {
  local id
  id=$(xdotool search --sync --onlyvisible --name "QRCliente" | head -1)
  xdotool windowfocus --sync "$id"
  local first=1
  for field in "$@"; do
    [ $first -eq 1 ] || xdotool key Tab
    first=0
    xdotool type --delay 1 "$field"
  done
  xdotool key Return
}

# The first start asks for the first supervisor; the main window ends that run.
type_in banco "Banco de Pruebas" Clave-Banco-1 Clave-Banco-1 &
probe vexa::ui::MainWindow terminal >/dev/null
wait $!

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Paired runs, the order alternating, after one warm-up run of each.
probe QDialog dialog >/dev/null
probe vexa::login::LoginDialogBase terminal >/dev/null
: >"$tmp/dialog" && : >"$tmp/terminal"
for i in $(seq "$pairs"); do
  if [ $((i % 2)) -eq 1 ]; then
    probe QDialog dialog >>"$tmp/dialog"
    probe vexa::login::LoginDialogBase terminal >>"$tmp/terminal"
  else
    probe vexa::login::LoginDialogBase terminal >>"$tmp/terminal"
    probe QDialog dialog >>"$tmp/dialog"
  fi
done

# The main window, three times (signed in as the supervisor).
: >"$tmp/main"
for _ in 1 2 3; do
  type_in banco Clave-Banco-1 &
  probe vexa::ui::MainWindow terminal >>"$tmp/main"
  wait $!
done

dialog_ms=$(cut -d' ' -f1 "$tmp/dialog" | median)
terminal_ms=$(cut -d' ' -f1 "$tmp/terminal" | median)
dialog_libs=$(cut -d' ' -f3 "$tmp/dialog" | median)
terminal_libs=$(cut -d' ' -f3 "$tmp/terminal" | median)
main_kib=$(cut -d' ' -f2 "$tmp/main" | median)
main_libs=$(cut -d' ' -f3 "$tmp/main" | median)
webengine=$(ldd "$root/build/vexa" | grep -ci webengine || true)

awk -v d="$dialog_ms" -v t="$terminal_ms" -v n="$pairs" -v k="$main_kib" \
    -v dl="$dialog_libs" -v tl="$terminal_libs" -v ml="$main_libs" -v we="$webengine" 'BEGIN {
  r = t / d; m = k / 1024; rm = m / 60
  printf "Arranque hasta la ventana de ingreso (mediana de %d pares):\n", n
  printf "  vexa %.0f ms, dialogo sencillo %.0f ms: razon %.2f (meta: <= 1.3) %s\n", t, d, r, r <= 1.3 ? "CUMPLE" : "NO CUMPLE"
  printf "Memoria residente en la ventana principal, sin pagina: %.1f MB: razon %.2f de la meta (meta: <= 60 MB) %s\n", m, rm, m <= 60 ? "CUMPLE" : "NO CUMPLE"
  printf "Bibliotecas compartidas cargadas: vexa %d en la ventana de ingreso, %d en la principal; dialogo sencillo %d\n", tl, ml, dl
  printf "Bibliotecas del motor web enlazadas al programa (ldd): %d\n", we
}'
echo "Carga del sistema: $(uptime | sed 's/.*load average: //')"
