#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a passing test run: installs what
# is missing, builds everything, then runs every test under Wine with CTest.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
"$src/scripts/setup.sh"
BUILD_DIR=$build "$src/scripts/build.sh"
cd "$build"
ctest -j2 --output-on-failure --timeout 600
