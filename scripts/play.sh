#!/usr/bin/env bash
# Sets up (packages, build) and starts the game in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
exec build/tarnwheel "$@"
