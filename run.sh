#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded database.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh
ensure_packages $PROGRAM_PACKAGES
build_program
exec build/bin/chenghe "$@"
