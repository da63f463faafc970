#!/usr/bin/env bash
# Installs the Debian packages that building and testing Skyloom needs, and the few
# npm packages that its tests run; `setup.sh fuzz` adds what the fuzz targets need.
# Idempotent: only packages that are missing are installed. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-serialport-dev
  qt6-tools-dev qt6-tools-dev-tools libqt6sql6-sqlite libgl-dev
  libhamlib-dev libhamlib-utils
  libfftw3-dev libsqlite3-dev sqlite3 libboost-dev
  xvfb xdotool pulseaudio clang-format-14
)

# Node.js runs an independent ADIF parser in the logging tests; a machine that
# already has node and npm (from any source) keeps them.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

# The fuzz targets are built with clang, its libFuzzer and sanitizer runtimes, and
# report through llvm-symbolizer; ./build.sh fuzz asks for them, and ./build.sh test,
# which compiles the fuzz targets as the fuzz command does.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "setup: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages the tests use, in the checkout's own .npm-packages/ (ignored by git).
npm_dir="$(cd "$(dirname "$0")/.." && pwd)/.npm-packages"
npm_packages=(adif-parser-ts@0.7.7)
for spec in "${npm_packages[@]}"; do
  name=${spec%@*} version=${spec##*@}
  installed=$(node -p "require('$npm_dir/node_modules/$name/package.json').version" 2>/dev/null || true)
  if [ "$installed" != "$version" ]; then
    echo "setup: installing npm package $spec"
    npm install --prefix "$npm_dir" --no-save --no-package-lock --no-audit --no-fund \
      --loglevel=error "$spec"
  fi
done
