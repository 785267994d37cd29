#!/usr/bin/env bash
# Installs what Quillomart needs on Debian 12, saying first what and why.
#   install-deps.sh             everything: the program, the test suite and the benchmarks
#   install-deps.sh --demo      only what the program needs to build and run (scripts/run-demo.sh)
#   install-deps.sh --demo --postgres
#                               the same and a PostgreSQL server (run-demo.sh --postgres)
#   install-deps.sh --list ...  says what the choice holds and what is missing, installs nothing
set -euo pipefail

demo=0 postgres=0 list=0
for a in "$@"; do
  case "$a" in
    --demo) demo=1 ;;
    --postgres) postgres=1 ;;
    --list) list=1 ;;
    *) echo "install-deps.sh: unknown option $a" >&2; exit 2 ;;
  esac
done

# Each group: why it is needed, then its packages.
groups=()
group() { groups+=("$1"); eval "pkgs_${#groups[@]}=(\"\${@:2}\")"; }
group "to compile the program: clang and LLVM's linker (they build it in about two thirds of GCC's time), the C++ library and tools, CMake, Ninja" \
  clang lld build-essential cmake ninja-build pkg-config
group "the libraries the program is built on (Qt 6 with Charts and SerialPort, SQLite, PostgreSQL's client, libsodium, libzint, libqrencode, CUPS, libcurl)" \
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev libgl-dev \
  libsqlite3-dev libpq-dev libsodium-dev libzint-dev libqrencode-dev libcups2-dev libcurl4-openssl-dev
group "the program's database drivers (SQLite, PostgreSQL) and the fonts its drawn documents use" \
  libqt6sql6-sqlite libqt6sql6-psql fonts-urw-base35
if [ "$demo" = 0 ] || [ "$postgres" = 1 ]; then
  group "a PostgreSQL server (the test suite's own throw-away server; the branch server to try)" \
    postgresql
fi
if [ "$demo" = 0 ]; then
  group "the test suite: the compiler cache, the ODBC driver and PDF tools its tests use, and Google Benchmark" \
    ccache unixodbc unixodbc-dev odbc-postgresql libqt6sql6-odbc poppler-utils libbenchmark-dev
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
echo "Packages Quillomart needs here (Debian 12):"
for i in "${!groups[@]}"; do
  eval "pkgs=(\"\${pkgs_$((i + 1))[@]}\")"
  echo "  - ${groups[$i]}:"
  line=""
  for p in "${pkgs[@]}"; do
    if installed "$p"; then line+=" $p"; else line+=" $p (missing)"; missing+=("$p"); fi
  done
  echo "     $line"
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All of them are installed."
  exit 0
fi
echo "To install: ${missing[*]}"
[ "$list" = 1 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
  echo "apt-get needs root: sudo may ask for your password."
fi

# apt-get takes the package manager's locks and fails at once while another
# program holds them (a desktop's automatic updates after its first boot, or a
# package install in another window). So each apt-get first waits until no
# program holds them, saying who does, for up to QM_APT_WAIT seconds in all
# (30 minutes unless set), and then stops with a plain word of what to do.
wait_limit=${QM_APT_WAIT:-1800}
locks=${QM_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}
wait_start=$(date +%s)

# find_holder: sets holder to "process PID (NAME)" and holder_pid to PID when
# a program holds one of the locks, and both to nothing otherwise.
# /proc/locks lists every lock with its holder and the file's inode, and
# anyone may read it.
find_holder() {
  local f inode name
  holder="" holder_pid=""
  for f in $locks; do
    [ -e "$f" ] || continue
    inode=$(stat -c %i "$f") || continue
    holder_pid=$(awk -v i="$inode" '{ n = split($6, p, ":"); if (p[n] == i) { print $5; exit } }' /proc/locks 2>/dev/null)
    [ -n "$holder_pid" ] || continue
    name=$(ps -o comm= -p "$holder_pid" 2>/dev/null || true)
    holder="process $holder_pid${name:+ ($name)}"
    return
  done
}

# span SECONDS: a time as the messages say it, in minutes, or in seconds
# when under a minute.
span() { if [ "$1" -ge 60 ]; then echo "$(( $1 / 60 )) min"; else echo "$1 s"; fi; }

# give_up: the time allowed is up; says what to do and stops the script.
give_up() {
  echo "The package manager is still busy after $(span $(( $(date +%s) - wait_start )))${holder:+: $holder holds its lock}." >&2
  echo "Let that install finish${holder_pid:+ (ps -fp $holder_pid shows it)}; a desktop's automatic updates can take a while. Then run this command again." >&2
  echo "To wait longer, set QM_APT_WAIT to the seconds to wait (QM_APT_WAIT=3600 for an hour)." >&2
  exit 1
}

# pause: sleeps a little, never past the time allowed.
pause() {
  local left=$(( wait_limit - ($(date +%s) - wait_start) ))
  if [ "$left" -gt 5 ]; then sleep 5; elif [ "$left" -gt 0 ]; then sleep 1; fi
}

# wait_for_locks: returns once no program holds the locks, saying that it
# waits and for whom, and every minute that it still does.
wait_for_locks() {
  local said=0 next_word=0 now
  while find_holder; [ -n "$holder" ]; do
    now=$(date +%s)
    [ $((now - wait_start)) -lt "$wait_limit" ] || give_up
    if [ "$said" = 0 ]; then
      echo "Another package install is running ($holder holds the package manager's lock):"
      echo "waiting for it to finish before installing, up to $(span "$wait_limit") in all (Ctrl+C stops)."
      said=1; next_word=$((now + 60))
    elif [ "$now" -ge "$next_word" ]; then
      echo "  still waiting for $holder ($(span $((now - wait_start))))..."
      next_word=$((now + 60))
    fi
    pause
  done
  if [ "$said" = 1 ]; then echo "The package manager is free: going on."; fi
}

# apt ARGS...: apt-get ARGS once no program holds the locks. When apt-get
# still finds them taken (another program took them first), it waits and
# tries again; any other failure stops the script with apt-get's own words.
# apt-get speaks English here (LC_ALL=C), whatever the desktop's language: its
# words are how a taken lock is told from any other failure.
apt() {
  local out rc
  out=$(mktemp)
  while :; do
    wait_for_locks
    set +e
    { $SUDO env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get "$@" 2>&1 1>&3 3>&- | tee "$out" >&2 3>&-; } 3>&1
    rc=${PIPESTATUS[0]}
    set -e
    if [ "$rc" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$out"; then
      rm -f "$out"
      return "$rc"
    fi
    [ $(( $(date +%s) - wait_start )) -lt "$wait_limit" ] || { rm -f "$out"; give_up; }
    echo "apt-get found the package manager's lock taken: waiting and trying again."
    pause
  done
}

apt update -qq
apt install -y -qq --no-install-recommends "${missing[@]}"
