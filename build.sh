#!/usr/bin/env bash
# Skyloom's one entry point for building, testing and benchmarking.
#   ./build.sh run     install missing packages, build, start the program
#   ./build.sh test    install missing packages, build, run every test
#   ./build.sh bench   install missing packages, build the benchmarks in Release, run them
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
command=${1:-}

configure() { # <build dir> <cmake options...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

case "$command" in
  run)
    bash scripts/setup.sh
    configure build
    cmake --build build -j "$jobs"
    exec build/app/skyloom "${@:2}"
    ;;
  test)
    bash scripts/setup.sh
    configure build
    cmake --build build -j "$jobs"
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "${@:2}"
    ;;
  bench)
    bash scripts/setup.sh
    configure build-release -DCMAKE_BUILD_TYPE=Release -DSKYLOOM_BUILD_TESTS=OFF -DSKYLOOM_BUILD_BENCH=ON
    cmake --build build-release -j "$jobs"
    for b in build-release/bench/bench_*; do
      [ -x "$b" ] || continue
      case "$(basename "$b")" in *"${2:-}"*) echo "== $(basename "$b")"; "$b" ;; esac
    done
    ;;
  *)
    echo "usage: $0 run|test|bench [arguments]" >&2
    exit 2
    ;;
esac
