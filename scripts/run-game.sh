#!/usr/bin/env bash
# Installs what is missing, builds the game and its data set and starts it
# from the folder that holds the data.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KETRA_GAME_BUILD:-$ROOT/build}"

bash "$ROOT/scripts/install-deps.sh"
# Reuse objects between builds and between checkouts of the tree when ccache
# is there, as the test command does.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
  # Sources compiled with a precompiled header are cached too (ketra_pch in
  # cmake/KetraModules.cmake): added to what the cache is set to ignore.
  CCACHE_SLOPPINESS="$(ccache -k sloppiness 2>/dev/null || true)"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKETRA_TESTS=OFF "${LAUNCHER[@]}" >/dev/null
# KETRA_JOBS limits the compile jobs on a shared machine (default: every core).
cmake --build "$BUILD" -j "${KETRA_JOBS:-$(nproc)}" --target nimbara nimbara_data
# The game finds its data as "assets" and "data.kca" in its working folder.
cd "$BUILD/gamedata"
exec "$BUILD/game/nimbara" "$@"
