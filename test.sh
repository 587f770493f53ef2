#!/usr/bin/env bash
# Installs what is missing (the PostgreSQL server included), builds, and runs
# every test: the database tests once on SQLite and once on PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh
. tools/servers.sh
ensure_packages $PROGRAM_PACKAGES $TEST_PACKAGES
build_program
trap stop_servers EXIT
start_postgres
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
