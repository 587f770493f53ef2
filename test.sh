#!/usr/bin/env bash
# Installs what is missing (the PostgreSQL and Samba servers included), builds,
# and runs every test: the database tests once on SQLite and once on
# PostgreSQL, the photo share tests against the private Samba server.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh
. tools/servers.sh
ensure_packages $PROGRAM_PACKAGES $TEST_PACKAGES
build_program
trap stop_servers EXIT
start_postgres
start_samba
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
