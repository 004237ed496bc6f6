#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the folder that
# holds its data.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KETRA_GAME_BUILD:-$ROOT/build}"

bash "$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKETRA_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target nimbara
cd "$ROOT/data" 2>/dev/null || cd "$ROOT"
exec "$BUILD/game/nimbara" "$@"
