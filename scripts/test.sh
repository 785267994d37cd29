#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite on SQLite and
# on a PostgreSQL server of its own (with the ODBC smoke test through
# unixODBC). The two runs go side by side. Prints each
# phase's time at the end. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

now() { date +%s%N; }
times=()
# record NAME START_NS: keeps the phase's time for the closing table.
record() { times+=("$(printf '%-16s %7.1f s' "$1" "$(( ($(now) - $2) / 1000000 ))e-3")"); }
start_all=$(now)
report() {
  record "total" "$start_all"
  echo "== Time per phase (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
  printf '   %s\n' "${times[@]}"
}

# A folder the build cannot run in stops it here, saying so.
bash scripts/check-folder.sh
t=$(now); bash scripts/install-deps.sh; record "install" "$t"
echo "== Window files: no SQL text, no hand-written catch"
bash scripts/check-ui.sh
echo "== Tables: written only by their owners' writers"
bash scripts/check-tables.sh
# A fresh build folder gets the Check build (not optimised: about a third less
# compile time), compiled by clang when the machine has it (it compiles the
# unoptimised build and loads the precompiled headers for much less CPU than
# GCC), with warnings as errors (the code compiles without any); a folder
# configured before keeps its own type, compiler and warning switch.
build_args=()
if [ ! -f build/CMakeCache.txt ]; then
  build_args=(-DCMAKE_BUILD_TYPE=Check -DQM_WERROR=ON)
  if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null 2>&1; then
    build_args+=(-DCMAKE_CXX_COMPILER=clang++)
  fi
fi
# The benchmarks build with the rest, in one run of the build tool (their
# files fill the cores while the last test programs link), and each runs as a
# smoke run in both test runs (every case once on its smallest data set; tests
# <benchmark>_smoke, label "smoke"): a change that breaks one shows at once,
# not the next time someone measures.
t=$(now)
cmake -S . -B build -G Ninja "${build_args[@]}" >/dev/null
targets=(all)
if cmake --build build --target help | grep '^benchmarks:' >/dev/null; then targets+=(benchmarks); fi
cmake --build build -j "$(nproc)" --target "${targets[@]}"
record "build" "$t"

# The scratch server's files (about 2.5 GB and 115,000 files by the end of
# a run: a database made from a template for each test and dropped again)
# live in memory when the machine has room for them: on 2 cores its run took
# 236 s there against 268 s on disk, and clearing it away 2 s against 21 s.
pgbase=/tmp
shm_free_kb=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }' || true)
mem_free_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)
if [ -w /dev/shm ] && [ "${shm_free_kb:-0}" -ge $((4 * 1024 * 1024)) ] && [ "${mem_free_kb:-0}" -ge $((8 * 1024 * 1024)) ]; then
  pgbase=/dev/shm
fi
pgdir=$(mktemp -d "$pgbase/qm-pg.XXXXXX")
port=${QM_PG_PORT:-55432}
logs=$(mktemp -d /tmp/qm-test.XXXXXX)
# The tests run with a home folder of their own, empty: nothing of theirs
# goes into the user's own (a program folder, a cache), and what they put
# there is named at the end and fails the run.
testhome=$(mktemp -d /tmp/qm-home.XXXXXX)
cleanup() { bash "$root/scripts/pg-server.sh" stop "$pgdir"; rm -rf "$pgdir" "$logs" "$testhome"; }
trap cleanup EXIT

odbc_driver=$(ls /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so 2>/dev/null || true)
jobs=$(nproc)
# About half of a test's time is waiting (timers, helper programs starting,
# on PostgreSQL the server's answers), so twice as many tests as cores keep
# the cores busy: on 2 cores the PostgreSQL run took 77 s with 2 at a time,
# 56 s with 4, 67 s with 6. The two runs go side by side, so each one's
# waits are the other's working time (on 2 cores the two took 162 s and 264 s
# one after the other); with four cores or more the PostgreSQL run keeps one
# test per core.
sqlite_jobs=$((jobs * 2))
side_by_side=1
if [ "$jobs" -ge 4 ]; then pg_jobs=$jobs; else pg_jobs=$((jobs * 2)); fi
status=0

# Each run writes its time to $logs/<engine>.time and its exit code to .rc.
run_sqlite() {
  local t; t=$(now)
  local rc=0
  (cd build && HOME="$testhome" QM_TEST_DB=sqlite ctest --output-on-failure -j "$sqlite_jobs") || rc=1
  echo "$rc" > "$logs/sqlite.rc"; echo "$t" > "$logs/sqlite.start"; now > "$logs/sqlite.end"
}
run_postgres() {
  local t; t=$(now)
  local rc=0
  # (the server goes right after the run: no need to clear it at the end)
  # (tests that touch no database ran with SQLite: label engine-independent)
  # (a server that does not start fails the run; pg-server.sh has shown its log)
  if bash scripts/pg-server.sh start "$pgdir" "$port"; then
    (cd build && HOME="$testhome" QM_TEST_DB=postgres QM_TEST_PGHOST="$pgdir" QM_TEST_PGPORT="$port" QM_TEST_PGUSER=postgres \
       QM_TEST_PGSCRATCH=1 QM_TEST_ODBC_DRIVER="$odbc_driver" ctest --output-on-failure -j "$pg_jobs" -LE engine-independent) || rc=1
  else
    rc=1
  fi
  echo "$rc" > "$logs/postgres.rc"; echo "$t" > "$logs/postgres.start"; now > "$logs/postgres.end"
}
engine_time() { times+=("$(printf '%-16s %7.1f s' "$1" "$(( ($(cat "$logs/$2.end") - $(cat "$logs/$2.start")) / 1000000 ))e-3")"); }

if [ "$side_by_side" = 1 ]; then
  echo "== Test suite on SQLite and on PostgreSQL, side by side ($jobs cores)"
  t=$(now)
  run_sqlite > "$logs/sqlite.log" 2>&1 &
  sqlite_pid=$!
  run_postgres > "$logs/postgres.log" 2>&1 &
  postgres_pid=$!
  wait "$sqlite_pid" || true
  wait "$postgres_pid" || true
  echo "== Test suite on SQLite"; cat "$logs/sqlite.log"
  echo "== Test suite on PostgreSQL"; cat "$logs/postgres.log"
  engine_time "SQLite run" sqlite
  engine_time "PostgreSQL run" postgres
  record "both runs" "$t"
else
  echo "== Test suite on SQLite"
  run_sqlite
  engine_time "SQLite run" sqlite
  echo "== Test suite on PostgreSQL"
  run_postgres
  engine_time "PostgreSQL run" postgres
fi
for e in sqlite postgres; do
  [ "$(cat "$logs/$e.rc" 2>/dev/null || echo 1)" = 0 ] || status=1
done
if [ -n "$(ls -A "$testhome")" ]; then
  echo "== The tests wrote into their home folder (they must write only into the build folder and the temporary folder):"
  (cd "$testhome" && find . -mindepth 1 | head -20)
  status=1
fi

report
exit $status
