#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite on SQLite and
# on a PostgreSQL server of its own (with the ODBC smoke test through
# unixODBC). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
echo "== Window files: no SQL text, no hand-written catch"
bash scripts/check-ui.sh
bash scripts/build.sh

pgdir=$(mktemp -d /tmp/qm-pg.XXXXXX)
port=${QM_PG_PORT:-55432}
cleanup() { bash "$root/scripts/pg-server.sh" stop "$pgdir"; rm -rf "$pgdir"; }
trap cleanup EXIT
bash scripts/pg-server.sh start "$pgdir" "$port"

odbc_driver=$(ls /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so 2>/dev/null || true)
jobs=$(nproc)
status=0

echo "== Test suite on SQLite"
(cd build && QM_TEST_DB=sqlite ctest --output-on-failure -j "$jobs") || status=1

echo "== Test suite on PostgreSQL"
(cd build && QM_TEST_DB=postgres QM_TEST_PGHOST="$pgdir" QM_TEST_PGPORT="$port" QM_TEST_PGUSER=postgres \
   QM_TEST_ODBC_DRIVER="$odbc_driver" ctest --output-on-failure -j "$jobs") || status=1

exit $status
