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
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
