#!/usr/bin/env bash
# Installs what the program needs, builds the program alone into build-demo/
# and starts it on a demo workstation.
#
#   run-demo.sh [--verbose] [-- program options]
#       the demo shop in an embedded SQLite database; the program folder is
#       ~/.local/share/Quillomart unless QUILLOMART_HOME says otherwise
#   run-demo.sh --postgres [--till N] [--verbose] [-- program options]
#       a branch server to try: a PostgreSQL server of its own (folder and
#       socket in branch/postgres under the demo's home, port 54329 unless
#       QM_DEMO_PGPORT says otherwise), the database "shop" owned by the role
#       "quillomart", and a program folder per till (branch/till1, branch/till2,
#       ...) sharing it; starts till N (1 unless given)
#   run-demo.sh --postgres --stop
#       stops that server (its folder and the shop stay for the next try)
#
# --verbose shows the compiler's output as it goes; otherwise it is kept in
# build-demo/build.log and shown only when the build fails.
#
# It runs from any folder: a relative QUILLOMART_HOME, like the program's own
# options, is taken from the folder the command is typed in, and the program
# starts there; the build happens at the top of the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

verbose=0 postgres=0 stop=0 till=1
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --verbose) verbose=1 ;;
    --postgres) postgres=1 ;;
    --stop) stop=1 ;;
    --till) till=${2:?--till needs a number}; shift ;;
    --) shift; args=("$@"); break ;;
    *) args+=("$1") ;;
  esac
  shift
done
case "$till" in ''|*[!0-9]*|0) echo "run-demo.sh: --till takes a till number from 1 up" >&2; exit 2 ;; esac

home=$(realpath -ms -- "${QUILLOMART_HOME:-$HOME/.local/share/Quillomart}")
[ -z "${QUILLOMART_HOME:-}" ] || export QUILLOMART_HOME="$home"
branch=$home/branch
port=${QM_DEMO_PGPORT:-54329}

# The server's folder: under the demo's home, unless the server's own user
# (as root, qmtest) could not reach it there.
others_can_enter() {
  local d=$1
  while [ "$d" != / ]; do
    if [ -d "$d" ]; then
      case "$(stat -c %A "$d")" in ?????????[xt]) ;; *) return 1 ;; esac
    fi
    d=$(dirname "$d")
  done
}
pgdir=$branch/postgres
if [ "$(id -u)" -eq 0 ] && ! others_can_enter "$branch"; then
  pgdir=/var/tmp/quillomart-branch-postgres
fi

here=$PWD
cd "$root"

if [ "$stop" = 1 ]; then
  [ "$postgres" = 1 ] || { echo "run-demo.sh: --stop goes with --postgres" >&2; exit 2; }
  bash scripts/pg-server.sh stop "$pgdir"
  echo "Stopped the branch server in $pgdir."
  exit 0
fi

# A folder the build cannot run in stops it here, saying so.
bash scripts/check-folder.sh
echo "== Packages"
if [ "$postgres" = 1 ]; then bash scripts/install-deps.sh --demo --postgres; else bash scripts/install-deps.sh --demo; fi
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)

echo "== Building the program into build-demo/"
mkdir -p build-demo
log=$root/build-demo/build.log
: >"$log"
started=$(date +%s)
# Only the program: no tests, no benchmarks, optimised, without debug
# information. A folder configured before keeps its settings.
# Compiled by clang when the machine has it (and CXX chooses no other): at
# -O2 it compiles the program in about two thirds of GCC's time and loads the
# precompiled headers for far less.
build() {
  if [ ! -f build-demo/CMakeCache.txt ]; then
    local compiler=()
    if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null 2>&1; then compiler=(-DCMAKE_CXX_COMPILER=clang++); fi
    cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF "${compiler[@]}"
  fi
  cmake --build build-demo -j "$(nproc)" --target quillomart
}
set +e
if [ "$verbose" = 1 ]; then
  build 2>&1 | tee -a "$log"
  status=${PIPESTATUS[0]}
else
  # The log keeps every line; the terminal shows how far the build is.
  build 2>&1 | while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] && [ -t 1 ]; then
      printf '\r   step %s of %s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    fi
  done
  status=${PIPESTATUS[0]}
  [ -t 1 ] && printf '\r%40s\r' ''
fi
set -e
if [ "$status" -ne 0 ] && [ "$verbose" = 1 ]; then
  echo "The build failed (its output is also in $log)."
  exit 1
elif [ "$status" -ne 0 ]; then
  echo "The build failed. What the compiler said (all of it is in $log):"
  if grep -q '^FAILED:' "$log"; then sed -n '/^FAILED:/,$p' "$log" | head -n 200; else tail -n 100 "$log"; fi
  exit 1
fi
echo "   built in $(( $(date +%s) - started )) s (compiler output in $log)"

program=$root/build-demo/src/app/quillomart
if [ "$postgres" = 0 ]; then
  echo "== Starting the demo: $program (program folder $home)"
  cd "$here"
  exec "$program" --demo "${args[@]}"
fi

echo "== The branch server (port $port, folder $pgdir)"
if ! "$pgbin/pg_isready" -q -h "$pgdir" -p "$port" 2>/dev/null; then
  bash scripts/pg-server.sh start "$pgdir" "$port" --durable
fi
sql() { "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pgdir" -p "$port" -U postgres -d postgres -tA "$@"; }
if [ "$(sql -c "SELECT count(*) FROM pg_roles WHERE rolname = 'quillomart'")" = 0 ]; then
  sql -c "CREATE ROLE quillomart LOGIN"
fi
if [ "$(sql -c "SELECT count(*) FROM pg_database WHERE datname = 'shop'")" = 0 ]; then
  sql -c "CREATE DATABASE shop OWNER quillomart"
fi

# A program folder per till, each with its till number, sharing the database
# through the socket form of Database.ini.
workstation() {
  local n=$1 dir=$branch/till$1
  (
    umask 077
    mkdir -p "$dir/Exports" "$dir/Removable"
    [ -f "$dir/Tillno.ini" ] || printf 'Tillno=%s\r\nSTOCKLOCATIONID=1\r\nEXPORTFOLDER=%s\r\nREMOVABLEDRIVE=%s\r\n' \
      "$n" "$dir/Exports" "$dir/Removable" >"$dir/Tillno.ini"
    [ -f "$dir/Database.ini" ] || printf 'DRIVER=QPSQL\r\nDATABASE=shop\r\nSERVER=%s\r\nPORT=%s\r\nUID=quillomart\r\n' \
      "$pgdir" "$port" >"$dir/Database.ini"
  )
}
workstation 1
workstation 2
[ "$till" -le 2 ] || workstation "$till"
echo "== Starting till $till: $program (program folder $branch/till$till)"
if [ "$till" = 1 ]; then
  # the same command for till 2, whatever folder the next terminal is in
  again=()
  [ -z "${QUILLOMART_HOME:-}" ] || again+=("QUILLOMART_HOME=$home")
  [ -z "${QM_DEMO_PGPORT:-}" ] || again+=("QM_DEMO_PGPORT=$port")
  again+=(bash "$root/scripts/run-demo.sh" --postgres --till 2)
  line=$(printf '%q ' "${again[@]}")
  echo "   Start till 2 in another terminal: ${line% }"
fi
cd "$here"
exec "$program" --folder "$branch/till$till" --demo "${args[@]}"
