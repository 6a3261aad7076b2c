#!/usr/bin/env bash
# Installs the Debian 12 packages Nimbrel builds and tests with. Quick when
# everything is there already.
#
#   scripts/setup.sh [--tests] [--fuzz] [--package] [--format] [--bench]
# Without an option: what building the programs needs (scripts/run.sh).
# --tests adds the test stack: GoogleTest, Google Benchmark and the real mail
# clients, trays and displays the tests run against (scripts/test.sh);
# --fuzz clang and libFuzzer (scripts/fuzz.sh); --package the Debian
# packaging tools and what checks the package (scripts/package.sh,
# tests/package/check_package.sh); --format clang-format
# (scripts/check_format.sh); --bench the programs that benchmarks compare
# Nimbrel with (bench/).
#
# Everything it prints, apt's progress included, goes to standard error: the
# scripts that call it print data on their standard output.
set -euo pipefail
exec 1>&2

PACKAGES=(
  cmake g++ make pkg-config ccache
  qt6-base-dev
  libsqlite3-dev
  libxcb1-dev
  # The program's own Wayland connection: clipboard and activation tokens.
  libwayland-dev wayland-protocols
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  mutt neomutt evolution-data-server dbus libglib2.0-bin
  sqlite3
  # The mail set-up kill test stops nimbrel-cli at chosen system calls.
  strace
  # Real trays for the tray tests: a StatusNotifierItem watcher and host,
  # an XEmbed tray, and xfce4-panel whose Status Tray speaks both; x11-apps
  # and imagemagick take the screenshots of the icon in them.
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils trayer xfce4-panel
  x11-apps x11-utils imagemagick
  # The accessibility bus and the reader of the screen-reader check.
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  # A real Wayland desktop: a headless sway with waybar's tray, wl-clipboard,
  # grim for screenshots, weston for weston-terminal, Qt's Wayland plugin.
  sway waybar grim wl-clipboard weston qt6-wayland
)
for group in "$@"; do
  case "$group" in
    --tests) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
    --fuzz) PACKAGES+=(clang libfuzzer-14-dev) ;;
    # The check starts the packaged tray program under Xvfb.
    --package) PACKAGES+=(dpkg-dev file lintian desktop-file-utils appstream xvfb xauth) ;;
    --format) PACKAGES+=(clang-format) ;;
    # bench/metar_vs_geo_metar.sh measures the decoder against Geo::METAR.
    --bench) PACKAGES+=(libgeo-metar-perl) ;;
    *) echo "scripts/setup.sh: unknown option $group" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
