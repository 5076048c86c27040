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

# Two configuration directories at the current layout: one without accounts, one with an account
# in the account-file form. The start-up hook does its usual work in both.
mkdir -p "$work/empty" "$work/account"
for dir in "$work/empty" "$work/account"; do
    printf '{\n "version": "2.0"\n}' > "$dir/.config_version"
done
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
export HOME="$work"

# Every command goes through env(1), the baseline included, so the comparison stays fair.
hyperfine --shell=none --warmup 30 --min-runs 200 --export-csv "$work/times.csv" \
    --command-name "one-line C++ program" "env LUMETRACTL_PATH=$work/empty/ $work/hello" \
    --command-name "version (no account)" "env LUMETRACTL_PATH=$work/empty/ $LUMETRACTL version" \
    --command-name "info (no account)" "env LUMETRACTL_PATH=$work/empty/ $LUMETRACTL info" \
    --command-name "version (one account)" "env LUMETRACTL_PATH=$work/account/ $LUMETRACTL version" \
    --command-name "info (one account)" "env LUMETRACTL_PATH=$work/account/ $LUMETRACTL info"

echo
printf '%-22s %10s %10s  %s\n' "" "mean" "min" "ratio of means (of minimums)"
awk -F, 'NR == 2 { base = $2; base_min = $7 }
         NR >= 2 { printf "%-22s %7.3f ms %7.3f ms", $1, $2 * 1000, $7 * 1000
                   if (NR > 2) printf "  %.2fx (%.2fx)", $2 / base, $7 / base_min
                   printf "\n" }' "$work/times.csv"
