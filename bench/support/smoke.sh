#!/usr/bin/env bash
# Runs a benchmark program as a smoke run (every case once, on the smallest
# data set) on the engine of the test run it is part of: QM_TEST_DB=sqlite
# runs the cases that do not name PostgreSQL, QM_TEST_DB=postgres those that
# do, on the server of QM_TEST_PGHOST / QM_TEST_PGPORT / QM_TEST_PGUSER.
# Exits non-zero when a case fails; 77 (skipped) when the program is not
# built (the Check build builds benchmarks only with --target benchmarks).
set -uo pipefail
program=$1
if [ ! -x "$program" ]; then
    echo "$program is not built: cmake --build <build folder> --target benchmarks"
    exit 77
fi
export QM_BENCH_SMOKE=1
# (a kept data set or folder would be the wrong size for a smoke run)
unset QM_BENCH_KEEP QM_BENCH_SQLITE_DIR QM_BENCH_PGHOST QM_BENCH_PGPORT QM_BENCH_PGUSER
case "${QM_TEST_DB:-sqlite}" in
sqlite) filter=-PostgreSQL ;;
postgres)
    if [ -z "${QM_TEST_PGPORT:-}" ]; then
        echo "QM_TEST_DB=postgres without QM_TEST_PGPORT: no server for the benchmarks"
        exit 1
    fi
    export QM_BENCH_PGHOST=${QM_TEST_PGHOST:-localhost} QM_BENCH_PGPORT=$QM_TEST_PGPORT
    export QM_BENCH_PGUSER=${QM_TEST_PGUSER:-postgres}
    filter=PostgreSQL
    ;;
*)
    echo "benchmarks run on sqlite or postgres, not ${QM_TEST_DB}"
    exit 77
    ;;
esac
if [ -z "$("$program" --benchmark_list_tests=true --benchmark_filter="$filter" 2>/dev/null)" ]; then
    echo "$(basename "$program") has no case on ${QM_TEST_DB:-sqlite}"
    exit 0
fi
exec "$program" --benchmark_filter="$filter" --benchmark_color=false
