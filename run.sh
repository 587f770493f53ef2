#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded database.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh
ensure_packages $PROGRAM_PACKAGES
build_program chenghe
# Creates or completes the databases of the program folder; a shared server that
# cannot be reached now is reported and left to the login.
build/bin/chenghe --init-db "$@" || echo "run.sh: the databases were not prepared (see above)" >&2
exec build/bin/chenghe "$@"
