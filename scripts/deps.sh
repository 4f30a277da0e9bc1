#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
PKGS=(g++ cmake ninja-build ccache pkg-config qt6-base-dev libqt6sql6-sqlite libqt6opengl6-dev libgl-dev
      qt6-serialport-dev qt6-charts-dev libpugixml-dev libsodium-dev libcurl4-openssl-dev libcups2-dev
      python3-pyftpdlib poppler-utils
      qt6-translations-l10n)
# The web engine of the browser panes, and the X server its own test runs on.
PKGS+=(qt6-webengine-dev xvfb xauth)
# The main window's screen test also runs under a window manager, on that X server; the update window's test
# reads the windows' stacking from it.
PKGS+=(openbox libxcb1-dev)
if [ "${1:-}" = "--with-run" ]; then PKGS+=(xvfb xauth); fi
# bench/start.sh types at the sign-in window with xdotool.
if [ "${1:-}" = "--with-bench" ]; then PKGS+=(xdotool); fi
# The print-server test starts a private CUPS daemon and makes its queue with lpadmin.
PKGS+=(cups-daemon cups-client)
# The fuzz harnesses (cmake --preset fuzz) build with clang and libFuzzer.
if [ "${1:-}" = "--with-fuzz" ]; then PKGS+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
line="DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Faltan paquetes: ${missing[*]}"
  echo "Instalelos como root y vuelva a ejecutar este comando:"
  echo "  sudo $0 $*"
  echo "  (o: apt-get update && $line)"
  exit 1
fi
apt-get update -qq
eval "$line"
