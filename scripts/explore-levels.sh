#!/usr/bin/env bash
# Plays every opening of the campaign's levels headless (nimbara-level-explorer)
# in the build the game ships and fails when an opening strands its level
# without the game saying so.  Arguments: the levels (default 1-50) and the
# explorer's own options (--opening NAME, --pairs all|N, --random N,
# --verbose; --help lists them).
# KETRA_JOBS limits the levels explored at once (default: every core);
# KETRA_EXPLORE_PAIRS plays pairs of an opening and a second purchase too:
# "all", or a number a level for a sample (default 0, none);
# KETRA_EXPLORE_RANDOM random openings a level (default 0), drawn from the
# seed KETRA_EXPLORE_RANDOM_SEED (default 1); KETRA_EXPLORE_FIRST_MOVES the
# pauses in milliseconds after each first purchase or harvest ("30000 60000
# 120000"; default none).  The explorer
# runs in this script's place once it is built, and its closing line gives
# the CPU time of the exploration alone.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KETRA_SHIPPED_BUILD:-$ROOT/build-shipped}"
JOBS="${KETRA_JOBS:-$(nproc)}"
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
  # Sources compiled with a precompiled header are cached too (ketra_pch in
  # cmake/KetraModules.cmake): added to what the cache is set to ignore.
  CCACHE_SLOPPINESS="$(ccache -k sloppiness 2>/dev/null || true)"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
fi
cmake --build "$BUILD" -j "$JOBS" --target nimbara-level-explorer nimbara_data
first_moves=()
for ms in ${KETRA_EXPLORE_FIRST_MOVES:-}; do first_moves+=(--first-move-pause "$ms"); done
cd "$BUILD"
exec "$BUILD/tools/nimbara-level-explorer" --data "$BUILD/gamedata" --plays "$ROOT/tests/game/gameplay/plays" \
  --jobs "$JOBS" --pairs "${KETRA_EXPLORE_PAIRS:-0}" --random "${KETRA_EXPLORE_RANDOM:-0}" \
  --random-seed "${KETRA_EXPLORE_RANDOM_SEED:-1}" "${first_moves[@]}" "${@:-1-50}"
