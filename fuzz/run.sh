#!/usr/bin/env bash
# Runs fuzz targets that ./build.sh fuzz has built, each for the given time, a few
# at a time, and prints one line per target: executions and findings.
#   fuzz/run.sh <build dir> <seconds> <target>...
#
# A target's corpus grows in <build dir>/corpus/<target>/ (its committed seeds in
# fuzz/corpus/<target>/ are read, never written); a finding is saved in
# <build dir>/findings/<target>/ and its report in <build dir>/logs/<target>.log.
# Extra libFuzzer options of a target are in fuzz/<target>.options, one a line.
# Exits non-zero when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1 seconds=$2
shift 2
parallel=${SKYLOOM_FUZZ_JOBS:-$(( $(nproc) > 5 ? 3 : 1 ))}
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Inputs that crashed, leaked, ran out of memory or time since the target started
# (libFuzzer's slow-unit- files are only slow).
new_findings() { # <target>
  find "$build/findings/$1" -type f -newer "$build/logs/$1.log.start" \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' -o -name 'timeout-*' \) -print
}

run_target() { # <target>; prints the target's line
  local target=$1
  local corpus=$build/corpus/$target findings=$build/findings/$target log=$build/logs/$target.log
  mkdir -p "$corpus" "$findings" "$build/logs"
  local options=() seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  if [ -f "fuzz/$target.options" ]; then
    mapfile -t options < <(grep -v '^\s*\(#\|$\)' "fuzz/$target.options")
  fi
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${options[@]}" "$corpus" "${seeds[@]}" \
    >"$log" 2>&1 || true
  local runs found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(new_findings "$target" | wc -l)
  if [ -z "$runs" ]; then
    printf '%-28s did not run to the end: see %s\n' "$target" "$log"
    return
  fi
  printf '%-28s %12s executions  %d findings\n' "$target" "$runs" "$found"
  if [ "$found" -gt 0 ]; then
    new_findings "$target" | sed 's/^/    /'
  fi
}

mkdir -p "$build/logs"
for target; do
  touch "$build/logs/$target.log.start"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_target "$target" &
done
wait

status=0
for target; do
  if [ -n "$(new_findings "$target")" ]; then
    status=1
  fi
  rm -f "$build/logs/$target.log.start"
done
exit "$status"
