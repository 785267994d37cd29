#!/usr/bin/env bash
# Installs what Quillomart needs to build, run and test on Debian 12.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache lld clang
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev libgl-dev
  libsqlite3-dev libpq-dev libsodium-dev libzint-dev libqrencode-dev poppler-utils fonts-urw-base35 libcups2-dev libcurl4-openssl-dev
  unixodbc unixodbc-dev odbc-postgresql
  postgresql libbenchmark-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
