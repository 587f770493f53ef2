#!/usr/bin/env bash
# Installs what is missing (the PostgreSQL and Samba servers included), builds,
# and runs every test: the database tests once on SQLite and once on
# PostgreSQL, the photo share tests against the private Samba server.
# With --sanitize first, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize: any report fails its test.
# Further arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh
. tools/servers.sh
timeout=600
if [ "${1:-}" = "--sanitize" ]; then
  shift
  BUILD_DIR=build-sanitize
  BUILD_OPTIONS=(-DCHENGHE_SANITIZE=ON)
  # The sanitized programs run several times slower.
  timeout=1800
fi
ensure_packages $PROGRAM_PACKAGES $TEST_PACKAGES
build_program
trap stop_servers EXIT
start_postgres
start_samba
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout "$timeout" -j "$(nproc)" "$@"
