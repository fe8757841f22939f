#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds into build/.
# LOT5_BUILD_DIR names another build folder; arguments go to CMake (after the defaults, so they
# override them). LOT5_FUZZ_TOOLS=ON also installs clang for the fuzz targets,
# LOT5_PACKAGE_TOOLS=ON what tests/package/run.sh checks the packages with; LOT5_JOBS
# limits the parallel jobs (2 by default); LOT5_TARGETS builds only the targets named.
set -euo pipefail
cd "$(dirname "$0")/.."

# qt6-declarative-dev: the text-to-speech module's header and CMake files need its QML
# integration header, which qt6-speech-dev does not bring.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev qt6-charts-dev
          libgl-dev googletest libgtest-dev fonts-dejavu-core fonts-liberation2 libc-bin
          poppler-utils librsvg2-bin qt6-translations-l10n qt6-speech-dev qt6-declarative-dev libasound2-dev)
if [ "${LOT5_FUZZ_TOOLS:-OFF}" = ON ]; then
  packages+=(clang libclang-rt-14-dev)
fi
if [ "${LOT5_PACKAGE_TOOLS:-OFF}" = ON ]; then
  # Validators, and an X display with the accessibility bus to drive the window from outside.
  packages+=(dpkg-dev lintian desktop-file-utils appstream xvfb xauth dbus at-spi2-core
             python3-gi gir1.2-atspi-2.0 xdotool)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

build_dir="${LOT5_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${LOT5_BUILD_TYPE:-RelWithDebInfo}" \
  -DLOT5_WERROR="${LOT5_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build_dir" -j "${LOT5_JOBS:-2}" ${LOT5_TARGETS:+--target $LOT5_TARGETS}
