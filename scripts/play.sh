#!/usr/bin/env bash
# Sets up (packages, build) and starts the game in a window, at the splash screen. Extra arguments
# go to the game (e.g. --level 12 to go straight into a race).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
exec build/tarnwheel "$@"
