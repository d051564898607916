#!/usr/bin/env bash
# Installs the Debian 12 packages that building needs and that this machine
# lacks: with --test also the independent judges of the tests, with --fuzz
# also clang and its libFuzzer runtime (scripts/fuzz.sh). Safe to run again:
# on a machine that has them all, the package manager is not started.
set -euo pipefail

# What building needs, and xdg-utils, through which the program opens web
# addresses in the desktop's default browser; p7zip-full, whose 7z unpacks
# downloaded codecs.
build_packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-5compat-dev
  libflac++-dev libflac-dev
  libfftw3-dev libsoxr-dev libebur128-dev
  qt6-tools-dev qt6-l10n-tools
  xdg-utils p7zip-full
)
# Independent judges of what we write and compute; a virtual X display and
# real fonts for the screenshot tests of the windows; curl judges the HTTP
# responder of the network tests, openssl makes their certificates and
# python3-h2 speaks HTTP/2 to the download tests over TLS; cd-info
# reads the discs the CD tests write; libdiscid computes the CDDB disc ids
# of the offsets the CD metadata tool sends, readelf lists what the tool
# links, and cd-discid reads a real disc for the by-hand check of the tool;
# qt6-translations-l10n holds the toolkit's own translations that the
# language test loads; desktop-file-validate judges the program's desktop
# entry. The notification tests run a private session bus (dbus-run-session)
# and read it with dbus-monitor; the acceptance run drives the built program
# from outside: xdotool for focus and keys, the accessibility bus and
# pyatspi for its buttons and menus, python3-xlib for the close request,
# ImageMagick's import for the screenshots.
test_packages=(
  ffmpeg sox flac python3-mutagen python3-numpy xvfb xauth fonts-dejavu-core
  curl openssl python3-h2
  libcdio-utils
  python3-libdiscid binutils cd-discid
  qt6-translations-l10n
  desktop-file-utils
  dbus-bin dbus-daemon
  xdotool python3-pyatspi at-spi2-core python3-xlib imagemagick
)
# The codec programs the shipped codec tables name (their encoders, the
# metadata writer of M4A AAC, the archiver of codec installations); their
# decoders are the judges of the codec tests, and lame writes the MP3 files
# that the format readers are judged on.
test_packages+=(wavpack lame opus-tools vorbis-tools musepack-tools atomicparsley p7zip-full)
fuzz_packages=(
  clang libclang-rt-14-dev
)

wanted=("${build_packages[@]}")
for option in "$@"; do
  case "$option" in
    --test) wanted+=("${test_packages[@]}") ;;
    --fuzz) wanted+=("${fuzz_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [--test] [--fuzz]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
