#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillomart on a demo workstation
# (program folder ~/.local/share/Quillomart unless QUILLOMART_HOME says
# otherwise) with an embedded SQLite database that is created on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec ./build/src/app/quillomart --demo "$@"
