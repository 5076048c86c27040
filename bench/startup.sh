#!/usr/bin/env bash
# Start-up time of lumetractl against the floor: a C program that prints one line with puts and
# links only libc. Both sides are started directly by hyperfine (-N: no shell, no env(1) in front
# of either), with the same environment; page faults (perf stat) are reported beside the times.
#
#   bench/startup.sh              builds the release preset, then measures
#   LUMETRACTL=/path/to/lumetractl bench/startup.sh     measures the given binary
#
# Needs hyperfine, gcc and perf (the faults column is left out without perf). Goal: every
# command at most 1.3x the floor. Not part of the test suite: timings depend on the machine.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -z "${LUMETRACTL:-}" ]]; then
    (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target lumetractl >/dev/null)
    LUMETRACTL="$root/build/release/lumetractl"
fi
command -v hyperfine >/dev/null || { echo "bench/startup.sh: hyperfine is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Measured as installed, from a copy. The file the linker wrote starts about 0.1 ms slower than a
# copy of the same bytes (seen with Linux 6.18 on ext4, with or without PIE; the PIE build also
# takes some eight more page faults), which would hide the program's own cost.
cp "$LUMETRACTL" "$work/lumetractl"
LUMETRACTL="$work/lumetractl"

cat > "$work/floor.c" <<'C'
#include <stdio.h>
int main(void) { puts("1.1.0"); return 0; }
C
gcc -O2 -o "$work/floor" "$work/floor.c"

# A configuration directory at the current layout holding one account, so that the start-up hook
# does its usual work (layout check, account load) for the commands that run it.
mkdir -p "$work/account"
printf '{\n "version": "2.0"\n}' > "$work/account/.config_version"
cat > "$work/account/config.json" <<'JSON'
[
 {
  "jwt": "j",
  "apikey": "k",
  "email": "e@example.com",
  "timestamp": 0,
  "endpoint": "https://127.0.0.1:1",
  "active": true,
  "authId": "account-0",
  "availableRealms": [
   "r"
  ],
  "currentRealm": "r"
 }
]
JSON
chmod 600 "$work/account/config.json"
# The same environment for every command, the floor included.
export HOME="$work" LUMETRACTL_PATH="$work/account/"

names=(floor version info help __complete "get config")
commands=("$work/floor" "$LUMETRACTL version" "$LUMETRACTL info" "$LUMETRACTL help"
          "$LUMETRACTL __complete get d" "$LUMETRACTL get config")
args=()
for i in "${!names[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
hyperfine -N --warmup 50 --min-runs 300 --export-json "$work/times.json" "${args[@]}" >/dev/null

faults=()
for command in "${commands[@]}"; do
    # shellcheck disable=SC2086
    if count=$(perf stat -x, -e page-faults -r 50 $command 2>&1 >/dev/null | awk -F, '/page-faults/ { print $1 }'); then
        faults+=("${count:-?}")
    else
        faults+=("?")
    fi
done

python3 - "$work/times.json" "${faults[@]}" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
faults = sys.argv[2:]
floor = results[0]
print("%-12s %10s %10s %12s %14s %14s" % ("", "mean", "min", "page faults", "ratio of means",
                                           "ratio of mins"))
for result, fault in zip(results, faults):
    if result is floor:
        marks = ("", "")
    else:
        # The minimum is the figure a busy machine disturbs least.
        marks = tuple("%.2fx%s" % (ratio, "" if ratio <= 1.3 else "  (goal 1.3x)")
                      for ratio in (result["mean"] / floor["mean"], result["min"] / floor["min"]))
    print("%-12s %7.3f ms %7.3f ms %12s %14s %14s" % (result["command"], result["mean"] * 1e3,
                                                      result["min"] * 1e3, fault, *marks))
PY
