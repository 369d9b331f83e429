#!/usr/bin/env bash
# Regenerates the golden port logs of the example jobs from the console built in BUILD_DIR
# (default build/). Explain every change to them in the commit.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" --target mirtak-sim
exec tests/golden/check.sh "$build_dir/src/tools/mirtak-sim" --update
