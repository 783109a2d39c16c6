#!/usr/bin/env bash
# Runs a Windows test program under Wine: run_under_wine.sh PROGRAM PREFIX
# The prefix (Wine's C: drive and registry) is made on the first run and kept for later ones. Exits 77
# (skipped) when Wine is missing or cannot start; never waits for a window, and every Wine step is
# bounded in time.
set -u
program=$1
prefix=$2

wine=""
for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wine=$candidate
    break
  fi
done
if [ -z "$wine" ]; then
  echo "SKIPPED: no wine64 on this machine (Debian package wine64; scripts/setup installs it)"
  exit 77
fi
wineserver=""
for candidate in "$(dirname "$wine")/wineserver64" "$(dirname "$wine")/wineserver" "$(command -v wineserver || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wineserver=$candidate
    break
  fi
done

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer may ask for a download on the first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

stop_wine() {
  if [ -n "$wineserver" ]; then
    timeout 30 "$wineserver" -k >/dev/null 2>&1
    timeout 30 "$wineserver" -w >/dev/null 2>&1
  fi
}

# One user of the prefix at a time, also across build runs that share this build folder.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
if ! flock -w 900 9; then
  echo "FAILED: the Wine prefix $prefix stayed locked"
  exit 1
fi

if [ ! -f "$prefix/system.reg" ]; then
  echo "Making the Wine prefix (first run in this build folder)"
  started=$(date +%s)
  rm -rf "$prefix"
  timeout 300 "$wine" wineboot --init >"$prefix.log" 2>&1
  status=$?
  stop_wine
  if [ $status -ne 0 ] || [ ! -f "$prefix/system.reg" ]; then
    rm -rf "$prefix"
    if [ $status -eq 124 ]; then
      echo "FAILED: Wine did not finish making its prefix within 300 s (see $prefix.log)"
      exit 1
    fi
    echo "SKIPPED: Wine cannot start here (exit $status); its output:"
    tail -n 20 "$prefix.log"
    exit 77
  fi
  echo "Wine prefix made in $(($(date +%s) - started)) s"
fi

timeout 300 "$wine" "$program"
status=$?
stop_wine
if [ $status -eq 124 ]; then
  echo "FAILED: the checks did not end within 300 s"
  exit 1
fi
exit $status
