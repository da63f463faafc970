#!/usr/bin/env bash
# Skyloom's one entry point for building, testing and benchmarking.
#   ./build.sh run     install missing packages, build the program alone, start it
#   ./build.sh test    install missing packages (clang too), check the sources' format,
#                      build everything (the benchmarks too, and the fuzz targets as
#                      the fuzz command builds them, so that both keep compiling), run
#                      every test
#   ./build.sh sanitize
#                      the same, built in build-sanitize/ under AddressSanitizer and
#                      UndefinedBehaviorSanitizer
#   ./build.sh bench   install missing packages, build the benchmarks in Release, run them
#   ./build.sh fuzz [target] [seconds]
#                      install clang too, build the fuzz targets, run each (or the
#                      targets whose name contains target; "all") for seconds (60)
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
command=${1:-}

# The run and test commands configure build/ alike, so that either one reuses what
# the other built and switching between them rebuilds nothing.
build_options=(-DSKYLOOM_BUILD_BENCH=ON)

configure() { # <build dir> <cmake options...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

# The fuzz targets whose name contains the filter (all for an empty one), built
# in build-fuzz/ with clang as the fuzz command runs them; the test command
# builds all of them the same way, so that it compiles what the fuzz command does.
build_fuzz_targets() { # <filter>
  configure build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSKYLOOM_BUILD_TESTS=OFF -DSKYLOOM_BUILD_FUZZ=ON
  fuzz_targets=()
  for source in fuzz/fuzz_*.cpp; do
    local name
    name=$(basename "$source" .cpp)
    case "$name" in *"$1"*) fuzz_targets+=("$name") ;; esac
  done
  if [ ${#fuzz_targets[@]} -eq 0 ]; then
    echo "no fuzz target matches \"$1\"" >&2
    exit 2
  fi
  cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]}"
}

case "$command" in
  run)
    bash scripts/setup.sh
    configure build "${build_options[@]}"
    cmake --build build -j "$jobs" --target skyloom
    exec build/app/skyloom "${@:2}"
    ;;
  test)
    bash scripts/setup.sh fuzz
    bash scripts/check_format.sh
    configure build "${build_options[@]}"
    cmake --build build -j "$jobs"
    build_fuzz_targets ""
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "${@:2}"
    ;;
  sanitize)
    bash scripts/setup.sh
    configure build-sanitize -DSKYLOOM_SANITIZE=address,undefined
    cmake --build build-sanitize -j "$jobs"
    cd build-sanitize
    QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/../fuzz/lsan.supp" \
      UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" "${@:2}"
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
  fuzz)
    bash scripts/setup.sh fuzz
    filter=${2:-}
    [ "$filter" = all ] && filter=
    build_fuzz_targets "$filter"
    exec fuzz/run.sh build-fuzz "${3:-60}" "${fuzz_targets[@]}"
    ;;
  *)
    echo "usage: $0 run|test|sanitize|bench|fuzz [arguments]" >&2
    exit 2
    ;;
esac
