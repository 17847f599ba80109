#!/usr/bin/env bash
# Unpacks a .deb into a temporary root and runs its programs from there, so that what the package holds
# (programs, message tables found relative to the programs, desktop file, icon, man pages) is what runs.
# Usage: tests/package/unpacked_programs.sh corvane-console_*.deb
set -euo pipefail
deb=${1:?usage: unpacked_programs.sh PACKAGE.deb}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root" "$work/home" "$work/cwd"
dpkg-deb -x "$deb" "$root"

failures=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

for f in usr/bin/cvm-console usr/bin/cvmctl usr/bin/cvm-sim; do
  check "$f is a program" test -x "$root/$f"
done
check "the message tables are in share/corvane-console/rsrc" \
  test -s "$root/usr/share/corvane-console/rsrc/cvmstrs.resources"
check "a desktop file" grep -q '^Exec=cvm-console' "$root/usr/share/applications/corvane-console.desktop"
check "an icon" grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/corvane-console.svg"
for m in cvmctl cvm-sim; do
  check "the man page of $m" bash -c "gzip -dc '$root/usr/share/man/man1/$m.1.gz' | grep -q '^\.TH'"
done

# A clean environment: no settings, no resource folder in the working directory.
run_clean() {
  (cd "$work/cwd" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$@")
}

status_out=$work/status.txt
if run_clean timeout 120 "$root/usr/bin/cvmctl" --demo --verbose status > "$status_out" 2> "$work/status.err"; then
  check "cvmctl --demo status reads the demo system" grep -q 'VXB' "$status_out"
  # Log lines come from the message tables: a program that did not find them says so and logs nothing.
  check "cvmctl found its message tables" grep -q 'Connected to the VXB' "$work/status.err"
  check "cvmctl has nothing to say about its resources" bash -c "! grep -qi 'resources file' '$work/status.err'"
else
  cat "$work/status.err"
  check "cvmctl --demo status exits with 0" false
fi

# The console has no end of its own: it must still be running (and showing the demo system) when stopped.
rc=0
run_clean timeout 8 "$root/usr/bin/cvm-console" --demo > "$work/console.out" 2>&1 || rc=$?
if [ "$rc" -ne 124 ]; then
  cat "$work/console.out"
fi
check "cvm-console --demo runs until it is stopped (exit $rc)" test "$rc" -eq 124

if [ "$failures" -ne 0 ]; then
  echo "unpacked programs: $failures failure(s)"
  exit 1
fi
echo "unpacked programs: every check passed"
