#!/usr/bin/env bash
# Sets up (packages, build) and starts the game in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
# The menus are not in yet, so with no arguments the game opens straight on the first race.
if [ $# -eq 0 ]; then set -- --level 1; fi
exec build/tarnwheel "$@"
