#!/usr/bin/env bash
# Start-up time of lumetractl against a C++ program that only prints one line.
#
#   bench/startup.sh              builds the release preset, then measures
#   LUMETRACTL=/path/to/lumetractl bench/startup.sh     measures the given binary
#
# Needs hyperfine and g++. Not part of the test suite: timings depend on the machine.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -z "${LUMETRACTL:-}" ]]; then
    (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target lumetractl >/dev/null)
    LUMETRACTL="$root/build/release/lumetractl"
fi
command -v hyperfine >/dev/null || { echo "bench/startup.sh: hyperfine is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The baseline: a C++ program built with the same compiler and optimisation, printing one line.
cat > "$work/hello.cpp" <<'CPP'
#include <iostream>
int main() { std::cout << "hello 1.1.0\n"; return 0; }
CPP
g++ -std=c++20 -O3 -o "$work/hello" "$work/hello.cpp"

# A configuration directory at the current layout with one account, so every run does the usual
# start-up work (layout check, account load) and nothing is written.
mkdir -p "$work/cfg"
printf '{"version":"2.0"}' > "$work/cfg/.config_version"
printf '[{"jwt":"j","apikey":"k","email":"e@example.com","timestamp":0,"endpoint":"https://127.0.0.1:1","active":true,"authId":"account-0","availableRealms":["r"],"currentRealm":"r"}]' \
    > "$work/cfg/config.json"
chmod 600 "$work/cfg/config.json"
export LUMETRACTL_PATH="$work/cfg/" HOME="$work"

hyperfine --shell=none --warmup 50 --min-runs 300 --export-csv "$work/times.csv" \
    --command-name "one-line C++ program" "$work/hello" \
    --command-name "lumetractl version" "$LUMETRACTL version" \
    --command-name "lumetractl info" "$LUMETRACTL info"

echo
awk -F, 'NR == 2 { base = $2 }
         NR > 2  { printf "%-22s %8.3f ms  %.2fx the one-line program\n", $1, $2 * 1000, $2 / base }
         NR == 2 { printf "%-22s %8.3f ms\n", $1, $2 * 1000 }' "$work/times.csv"
