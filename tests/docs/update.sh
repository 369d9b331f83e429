#!/usr/bin/env bash
# Writes the controls' rows of ARCHITECTURE.md's glossary from the controls' declarations, with
# the tool built in BUILD_DIR (default build/).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" --target architecture_glossary
exec "$build_dir/tests/docs/architecture_glossary" . --update
