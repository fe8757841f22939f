#!/usr/bin/env bash
# Builds the Debian package and the portable archive and checks them: lintian (no error and
# no warning beyond packaging/lintian-overrides), desktop-file-validate, appstreamcli;
# then a whole job (start, a tank table taken, its protocol saved) with the program unpacked
# from each package, against the simulator, with a temporary HOME, checking where the files
# land: per user for the .deb's installed layout, beside the program for the archive.
set -euo pipefail
cd "$(dirname "$0")/../.."
LOT5_PACKAGE_TOOLS=ON ./scripts/setup.sh
build="${LOT5_BUILD_DIR:-build}"
rm -rf "$build/packages"
cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/packages/lot5_*_amd64.deb)
tgz=$(ls "$build"/packages/lot5-*-portable-*.tar.gz)
echo "packages: $deb $tgz"

# Root is how CI runs; lintian only advises against it.
lintian --allow-root --fail-on error,warning --display-info "$deb"

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml
mkdir "$work/portable"
tar -xzf "$tgz" -C "$work/portable"
portable=$(echo "$work"/portable/lot5-*)

fails=0
check() {  # check WHAT TEST...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fails=$((fails + 1)); fi
}
listing() { (cd "$1" && find . | sort); }
# The simulator's box tank gives F = 28000 - 40 per litre: 0 l and 10 l as volume, code, F.
rows() { grep -q $'^00000 [0-9]\{4\} 28000\r$' "$1" && grep -q $'^00010 [0-9]\{4\} 27600\r$' "$1"; }

# job NAME FOLDER PROGRAM: lot5-sim of FOLDER runs PROGRAM on an X display of its own with a
# session bus and its accessibility bus, under a fresh HOME whose desktop names its documents
# folder; the simulator's output goes to $work/job-NAME.
job() {
  local name=$1 folder=$2 program=$3
  local home="$work/home-$name"
  mkdir -p "$home/.config" "$home/Документы"
  echo 'XDG_DOCUMENTS_DIR="$HOME/Документы"' >"$home/.config/user-dirs.dirs"
  listing "$folder" >"$work/before-$name"
  echo "== job: $name ($folder)"
  env -u XDG_CONFIG_HOME -u XDG_DOCUMENTS_DIR HOME="$home" PATH="$folder:$PATH" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    tests/package/job.py "$folder/lot5-sim" "$program" 2>"$work/job-$name.err" |
    tee "$work/job-$name" || { cat "$work/job-$name.err"; return 1; }
}

# The speech engine is recommended, never required: without it the program runs silent.
field() { dpkg-deb -f "$deb" "$1"; }
check "the speech engine recommended" \
  sh -c 'echo "$1" | grep -q "speech-dispatcher-espeak-ng" && echo "$1" | grep -q "qt6-speech-speechd-plugin"' _ "$(field Recommends)"
check "no speech engine among the dependencies" \
  sh -c '! echo "$1" | grep -qE "speech-dispatcher|speechd-plugin|espeak"' _ "$(field Depends)"

# The guide travels with both, its pictures beside it.
check "the guide in the package's documentation" \
  test -s "$work/root/usr/share/doc/lot5/guide.md" -a -s "$work/root/usr/share/doc/lot5/img/tank.png"
check "the guide in the portable folder" \
  test -s "$portable/docs/guide.md" -a -s "$portable/docs/img/tank.png"

# Installed: the simulator finds lot5 in PATH, the program decides by its layout.
inst="$work/root/usr/bin"
if job installed "$inst" lot5; then
  home="$work/home-installed"
  docs="$home/Документы/ЛОТ-5"
  check "settings in the configuration folder" test -f "$home/.config/lot5/Установки.ini"
  check "the simulator's link in the per-user ports/" \
    grep -qF "port $home/.config/lot5/ports/COM1 -> /dev/pts/" "$work/job-installed"
  check "the table in the documents folder" test -s "$docs/ТАБЛИЦЫ/T_A123BC.tar"
  check "the protocol in the documents folder" test -s "$docs/ПРОТОКОЛ/P_A123BC.txt"
  check "the calibration records' folder made" test -d "$docs/КАЛИБРОВКА"
  check "the table holds both points the simulator measured" rows "$docs/ТАБЛИЦЫ/T_A123BC.tar"
  check "nothing written beside the program" \
    cmp -s "$work/before-installed" <(listing "$inst")
else
  echo "FAILED: the job with the installed program"; fails=$((fails + 1))
fi

# Portable: unpacked in a writable folder, the files land beside the program.
if job portable "$portable" "$portable/lot5"; then
  home="$work/home-portable"
  check "settings beside the program" test -f "$portable/Установки.ini"
  check "the simulator's link in ports/ beside the program" \
    grep -qF "port $portable/ports/COM1 -> /dev/pts/" "$work/job-portable"
  check "the table beside the program" test -s "$portable/ТАБЛИЦЫ/T_A123BC.tar"
  check "the protocol beside the program" test -s "$portable/ПРОТОКОЛ/P_A123BC.txt"
  check "the table holds both points the simulator measured" rows "$portable/ТАБЛИЦЫ/T_A123BC.tar"
  check "nothing in the user's folders" \
    test ! -e "$home/.config/lot5" -a ! -e "$home/Документы/ЛОТ-5" -a ! -e "$home/ЛОТ-5"
else
  echo "FAILED: the job with the portable program"; fails=$((fails + 1))
fi

# Installed for real with apt, as a fitter installs it (as root only, which CI is, and only on
# a machine without the package): the menu entry and the icon where the desktop looks, a whole
# job with /usr/bin/lot5, and a removal that leaves the user's files alone.
if [ "$(id -u)" -eq 0 ] &&
  ! dpkg-query -W -f='${Status}' lot5 2>/dev/null | grep -q "install ok installed"; then
  remove_package() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -q lot5 >/dev/null 2>&1 || true; }
  trap 'remove_package; cleanup' EXIT
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$(realpath "$deb")" \
    >"$work/apt-install" 2>&1 || { cat "$work/apt-install"; exit 1; }
  check "the menu entry where the desktop looks" \
    grep -qx 'Icon=org.lot5team.lot5' /usr/share/applications/org.lot5team.lot5.desktop
  check "the menu entry's icon in the theme" \
    test -s /usr/share/icons/hicolor/48x48/apps/org.lot5team.lot5.png
  if job apt /usr/bin lot5; then
    docs="$work/home-apt/Документы/ЛОТ-5"
    check "the table of the apt-installed program in the documents folder" \
      rows "$docs/ТАБЛИЦЫ/T_A123BC.tar"
    remove_package
    check "removed: the program is gone" test ! -e /usr/bin/lot5
    check "removed: the user's table, protocol and settings stay" \
      test -s "$docs/ТАБЛИЦЫ/T_A123BC.tar" -a -s "$docs/ПРОТОКОЛ/P_A123BC.txt" \
      -a -f "$work/home-apt/.config/lot5/Установки.ini"
  else
    echo "FAILED: the job with the apt-installed program"; fails=$((fails + 1))
  fi
fi

[ "$fails" -eq 0 ] || { echo "tests/package/run.sh: $fails check(s) failed"; exit 1; }
echo "tests/package/run.sh: all checks passed"
