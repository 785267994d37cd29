#!/usr/bin/env bash
# A throw-away PostgreSQL server for the test suite, serving only a socket in
# its own folder. PostgreSQL refuses to run as root, so it runs as the user
# "qmtest" (created when missing).
#   pg-server.sh start DIR PORT [--durable]   (prints nothing; the socket is DIR;
#                                              a DIR that holds a server is started again)
#   pg-server.sh stop DIR
# A relative DIR is taken from the folder the command is run in. When the
# server does not start, its log (DIR/data/server.log) is named and its last
# lines shown.
# --durable runs the server as a branch runs it: fsync, full-page writes,
# synchronous commit and autovacuum on, the server's defaults otherwise. The
# benchmarks quote branch-server figures only from such a server.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 5,7p "$0" >&2; exit 2; }
cmd=$1 dir=$(realpath -ms -- "$2")
cd /   # the server user may not be able to enter the caller's folder
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bin" ]; then
  echo "pg-server.sh: PostgreSQL's server programs are not installed (/usr/lib/postgresql/*/bin): install them with bash scripts/install-deps.sh (or apt-get install postgresql)." >&2
  exit 1
fi
run() { if [ "$(id -u)" -eq 0 ]; then runuser -u qmtest -- "$@"; else "$@"; fi; }
case "$cmd" in
  start)
    port=${3:?pg-server.sh start DIR PORT: the port is missing}
    durable=0; [ "${4:-}" = "--durable" ] && durable=1
    # pg_ctl hands the server's options and paths to a shell inside double
    # quotes, and a server's folder is one of a comma-separated list for the
    # server and its clients (a name in double quotes keeps its blanks there).
    case "$dir" in
      *[\"\\\$\`,]*)
        echo "pg-server.sh: the folder $dir holds a character PostgreSQL's server cannot take in its folder's name (\" \\ \$ \` or a comma): give a folder without it." >&2
        exit 2 ;;
    esac
    if [ "$(id -u)" -eq 0 ]; then
      id qmtest >/dev/null 2>&1 || useradd -m qmtest
      mkdir -p "$dir" && chown qmtest "$dir"
      chmod 755 "$dir"
    else
      mkdir -p "$dir"
    fi
    # A folder that holds a server already (the demo's branch server between
    # two tries) is started again as it is.
    [ -f "$dir/data/PG_VERSION" ] || run "$bin/initdb" -D "$dir/data" -U postgres --auth=trust >/dev/null
    # A throw-away server: nothing it writes has to survive a crash, and no
    # table lives long enough to need vacuuming (the autovacuum workers would
    # only open each test database once more).
    opts="-c fsync=off -c full_page_writes=off -c synchronous_commit=off -c wal_level=minimal -c max_wal_senders=0 -c autovacuum=off"
    [ "$durable" = 1 ] && opts=""
    # Nearly every test session runs PL/pgSQL (the tests' reset marks and
    # functions): loaded and bound once in the server's first process, each
    # session inherits it instead of loading it again.
    opts="$opts -c shared_preload_libraries=plpgsql"
    log=$dir/data/server.log
    if ! run "$bin/pg_ctl" -D "$dir/data" -l "$log" -w \
           -o "-p $port -k \"\\\"$dir\\\"\" -c listen_addresses= -c max_connections=200 $opts" start >/dev/null; then
      echo "pg-server.sh: the PostgreSQL server in $dir did not start. Its log, $log, ends:" >&2
      tail -n 20 "$log" 2>/dev/null | sed 's/^/    /' >&2
      exit 1
    fi
    ;;
  stop)
    run "$bin/pg_ctl" -D "$dir/data" -m fast stop >/dev/null || true
    ;;
esac
