#!/usr/bin/env bash
# Installs what is missing, builds the game and its data set and starts it
# from the folder that holds the data.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KETRA_GAME_BUILD:-$ROOT/build}"

bash "$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKETRA_TESTS=OFF >/dev/null
# KETRA_JOBS limits the compile jobs on a shared machine (default: every core).
cmake --build "$BUILD" -j "${KETRA_JOBS:-$(nproc)}" --target nimbara nimbara_data
# The game finds its data as "assets" and "data.kca" in its working folder.
cd "$BUILD/gamedata"
exec "$BUILD/game/nimbara" "$@"
