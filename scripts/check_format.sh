#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it with the
# project's .clang-format, and names the files. `scripts/check_format.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.c' '*.cc')
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${sources[@]}"
  exit 0
fi

# clang-format names every file that differs in its "code should be clang-formatted" errors.
mapfile -t unformatted < <(printf '%s\0' "${sources[@]}" |
  xargs -0 -P "$(nproc)" -n 25 "$formatter" --dry-run -Werror 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check_format: ${#unformatted[@]} file(s) differ from .clang-format; run scripts/check_format.sh --fix:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "check_format: ${#sources[@]} files follow .clang-format"
