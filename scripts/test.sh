#!/usr/bin/env bash
# Installs what is missing, builds every test once with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, so the libFuzzer targets build in the
# same tree) and runs them all, the fuzz targets for a bounded time each.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KETRA_TEST_BUILD:-$ROOT/build-test}"
# KETRA_JOBS limits the build and test jobs on a shared machine.
JOBS="${KETRA_JOBS:-$(nproc)}"

# The CPU time (user + system, in clock ticks) of this script's finished
# children so far: a build or a test run counts once it has been waited for.
TICKS="$(getconf CLK_TCK)"
START_SECONDS=$SECONDS
# CPU_OF names the (sub)shell whose children count; this script by default.
children_cpu() { awk '{ print $16 + $17 }' "/proc/${CPU_OF:-$$}/stat"; }
cpu_text() { awk -v t="$1" -v hz="$TICKS" 'BEGIN { s = t / hz; printf "%d min %02d s", s / 60, s % 60 }'; }

bash "$ROOT/scripts/install-deps.sh"

# Reuse objects between builds and between checkouts of the tree when ccache is there.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
  # Sources compiled with a precompiled header are cached too (ketra_pch in
  # cmake/KetraModules.cmake): added to what the cache is set to ignore.
  CCACHE_SLOPPINESS="$(ccache -k sloppiness 2>/dev/null || true)"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

BUILD_CPU_START=$(children_cpu)
# Debug information as line tables only: every sanitizer report and failure
# still names function, file and line (inlined calls too), and the libraries
# compile a seventh faster than with full debug information.
cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" \
  -DKETRA_SANITIZE=ON -DKETRA_FUZZ=ON -DKETRA_TESTS=ON \
  -DKETRA_TEST_CODE_FLAGS="-O0;-gline-tables-only" \
  -DKETRA_FUZZ_SECONDS="${KETRA_FUZZ_SECONDS:-10}" "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
BUILD_CPU=$(( $(children_cpu) - BUILD_CPU_START ))

# A virtual X display for the tests that open real windows.
XVFB_PID=""
cleanup() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      export DISPLAY=":$n"
      for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      break
    fi
  done
fi

# The runtime's guess at where a thread's dynamic TLS block starts reads a
# made-up header when the block happens to sit 16 bytes into a page (it does
# now and then with the OpenGL modules), and the leak check at exit then
# scans a wild range and dies ("Tracer caught signal 11").  Without the
# guess the blocks are still found through the thread's own TLS pointers.
# Freed memory is held back from reuse up to 16 MB (not 256 MB) and each
# allocation remembers 12 frames of its stack (not 30): every page a process
# takes fresh from the system costs a fault, and on a virtual machine a fault
# costs tens of microseconds: a level play of the runner takes 21,000 to
# 22,600 fresh pages instead of 30,300 to 38,900 with 64 MB held back, and
# about a fifth less processor time.  A use after free is still caught long
# after the free (until 16 MB of later frees).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0:quarantine_size_mb=16:malloc_context_size=12"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The software rasterizer draws in the calling thread (the leak checker
# stops every thread at exit and trips over its workers).  The shaders it
# compiles are kept in the build folder, so that only the first test process
# to draw with a shader pays for compiling it; the cache's writer thread is
# stopped by Mesa before the leak check runs.
unset MESA_SHADER_CACHE_DISABLE
export MESA_SHADER_CACHE_DIR="$BUILD/mesa-shader-cache" LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

cd "$BUILD"
# A few scene-menu and player-like tests still fail now and then when the
# machine is busy; a failed test is run again (at most twice more) so that
# one slow moment does not fail the whole run.  A test that fails three
# times in a row fails the run; one that passed only when run again is
# listed at the end with its first failure (scripts/list-retried-tests.awk).
# Each test writes its processor time into test-cpu.txt when it ends
# (cmake/cpu-budget.sh); the run starts it empty.
: >"$BUILD/test-cpu.txt"
status=0

# The engine's unit tests again in the build the game ships (the default
# compiler at -O2, RelWithDebInfo, as scripts/run-game.sh builds it): a fault
# that only shows without the sanitizers (undefined behaviour the optimiser
# uses, an address reused at once) fails the run too.  A whole run does it;
# a run given ctest arguments only when KETRA_SHIPPED_TESTS=1
# (KETRA_SHIPPED_TESTS=0 leaves it out).
SHIPPED="${KETRA_SHIPPED_BUILD:-$ROOT/build-shipped}"
SHIPPED_TESTS="${KETRA_SHIPPED_TESTS:-$([ $# -eq 0 ] && echo 1 || echo 0)}"
shipped_part() {
  local status=0
  SHIPPED_START=$SECONDS
  SHIPPED_CPU_START=$(children_cpu)
  ENGINE_TESTS="platform core io video video_d3d video_opengl particles device scene content gui audio"
  # The game, and the campaign explorer and the data set it plays, are built
  # here too, so the explorer's run below measures the exploration alone.
  # Only the tests run here are built: the game's own tests run in the
  # sanitizer build.
  targets=(nimbara nimbara-level-explorer nimbara_data)
  for folder in $ENGINE_TESTS; do targets+=("test_$folder"); done
  # The libraries, the game and its tools as the game ships them, but with
  # debug information that names functions, files and lines and leaves out
  # the variables (the same machine code; it compiles a fifth faster); the
  # tests' own code unoptimised (it compiles in a fraction of the time, and
  # the work it drives runs in the libraries).  The data set is the one the
  # sanitizer build has just made and checked, copied: the generator gives
  # the same bytes whichever compiler built it, so it is neither built nor
  # run again here (the folder goes back to its own once the part is over).
  # Each folder of the libraries and programs compiles as one unit: without
  # a precompiled header gcc reads the shared headers again in every unit
  # and optimises again every inline function each unit uses: a folder as
  # one unit takes an eighth (the core) to a half (the game's scripts) less
  # processor time than in batches of 16.  This part builds beside the
  # sanitizer tests, where no one waits on a single long unit.
  cmake -S "$ROOT" -B "$SHIPPED" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKETRA_TESTS=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DKETRA_TEST_CODE_FLAGS="-O0;-g1" -DKETRA_LIBRARY_BATCH=64 \
    -DKETRA_DATA_FROM="$BUILD/gamedata" "${LAUNCHER[@]}" >/dev/null
  : >"$SHIPPED/test-run.txt"
  if cmake --build "$SHIPPED" -j "$SHIPPED_JOBS" --target "${targets[@]}"; then
    : >"$SHIPPED/test-cpu.txt"
    # The engine's tests and the check of the build's compile lines.
    labels="^($(echo "$ENGINE_TESTS compilepaths" | tr ' ' '|'))\$"
    (cd "$SHIPPED" && ctest --output-on-failure -j "$SHIPPED_JOBS" --repeat until-pass:3 -L "$labels") |
      tee "$SHIPPED/test-run.txt" || status=1
  else
    status=1
  fi
  SHIPPED_CPU=$(( $(children_cpu) - SHIPPED_CPU_START ))
  SHIPPED_SECONDS=$(( SECONDS - SHIPPED_START ))

  # Every opening of all fifty levels played through in the shipped build
  # (scripts/explore-levels.sh), with pauses of 30, 60 and 120 s, a sample of
  # pairs of an opening and a second purchase (KETRA_EXPLORE_PAIRS, 12 a
  # level and at least one of each kind of second purchase; "all" plays
  # every pair) and random openings (KETRA_EXPLORE_RANDOM, 4 a level, from
  # the seed KETRA_EXPLORE_RANDOM_SEED, 1); the README gives what it costs.
  # An opening that strands its level without the game saying so, a level
  # whose results do not open once its goals are met, or a win in under a
  # fifth of a level's gold time, fails the run.
  # KETRA_EXPLORE_LEVELS narrows it (e.g. "1-10 35") when working on levels.
  read -r -a EXPLORED_LEVELS <<< "${KETRA_EXPLORE_LEVELS:-1-50}"
  EXPLORE_CPU_START=$(children_cpu)
  KETRA_SHIPPED_BUILD="$SHIPPED" KETRA_JOBS="$SHIPPED_JOBS" KETRA_EXPLORE_PAIRS="${KETRA_EXPLORE_PAIRS:-12}" \
    KETRA_EXPLORE_RANDOM="${KETRA_EXPLORE_RANDOM:-4}" bash "$ROOT/scripts/explore-levels.sh" "${EXPLORED_LEVELS[@]}" |
    tee "$SHIPPED/explore-run.txt" || status=1
  EXPLORE_CPU=$(( $(children_cpu) - EXPLORE_CPU_START ))
  cmake -S "$ROOT" -B "$SHIPPED" -UKETRA_DATA_FROM >/dev/null || status=1
  echo "$status $SHIPPED_SECONDS $SHIPPED_CPU $EXPLORE_CPU" >"$SHIPPED/part-result.txt"
}

# The shipped build's part runs beside the sanitizer tests, at a lower
# priority: it takes the processor time the player-like tests leave idle
# while they wait, and its output follows theirs.  Each part counts
# its own processor time (a subshell's finished children), so neither
# counts the other's.
# KETRA_JOBS=N is the whole run's share of the machine: the two parts
# side by side take half of it each (the sanitizer tests the larger half),
# and with N=1 the shipped part follows the sanitizer tests instead.  A run
# without the shipped part gives the sanitizer tests all N.
TEST_JOBS=$JOBS
SHIPPED_JOBS=$JOBS
SHIPPED_BESIDE=1
if [ -n "${KETRA_JOBS:-}" ] && [ "$SHIPPED_TESTS" = 1 ]; then
  if [ "$JOBS" -ge 2 ]; then
    SHIPPED_JOBS=$(( JOBS / 2 ))
    TEST_JOBS=$(( JOBS - SHIPPED_JOBS ))
  else
    SHIPPED_BESIDE=0
  fi
fi
# The sanitizer tests' slots (cmake/KetraSuiteTests.cmake): a processor's
# for each busy test, TEST_JOBS of them; the player-like tests, which mostly
# wait for the game's pictures (a fifth to a third of a processor each),
# take slots of their own beside them, at least two, so that on a small
# machine their waits neither hold a processor's slot nor each other up.
PLAYER_SLOTS=$(( TEST_JOBS > 2 ? TEST_JOBS : 2 ))
cat >"$BUILD/test-slots.json" <<SLOTS
{ "version": { "major": 1, "minor": 0 },
  "local": [ { "processors": [ { "id": "0", "slots": $TEST_JOBS } ],
               "players": [ { "id": "0", "slots": $PLAYER_SLOTS } ] } ] }
SLOTS
SHIPPED_CPU=0
SHIPPED_SECONDS=0
EXPLORE_CPU=0
SHIPPED_PID=""
run_shipped_part() {
  mkdir -p "$SHIPPED"
  rm -f "$SHIPPED/part-result.txt"
  (
    CPU_OF=$BASHPID
    renice -n 10 -p "$BASHPID" >/dev/null 2>&1 || true
    shipped_part
  ) </dev/null >"$BUILD/shipped-part.txt" 2>&1
}
if [ "$SHIPPED_TESTS" = 1 ] && [ "$SHIPPED_BESIDE" = 1 ]; then
  run_shipped_part &
  SHIPPED_PID=$!
fi
(
  CPU_OF=$BASHPID
  ctest_status=0
  ctest --output-on-failure -j $(( TEST_JOBS + PLAYER_SLOTS )) --resource-spec-file "$BUILD/test-slots.json" \
    --repeat until-pass:3 "$@" | tee "$BUILD/test-run.txt" || ctest_status=$?
  echo "$ctest_status $(children_cpu)" >"$BUILD/ctest-result.txt"
)
if [ "$SHIPPED_TESTS" = 1 ] && [ "$SHIPPED_BESIDE" = 0 ]; then
  run_shipped_part &
  SHIPPED_PID=$!
fi
read -r ctest_status TESTS_CPU <"$BUILD/ctest-result.txt"
[ "$ctest_status" = 0 ] || status=$ctest_status
if [ -n "$SHIPPED_PID" ]; then
  wait "$SHIPPED_PID" || true
  cat "$BUILD/shipped-part.txt"
  if [ -f "$SHIPPED/part-result.txt" ]; then
    read -r shipped_status SHIPPED_SECONDS SHIPPED_CPU EXPLORE_CPU <"$SHIPPED/part-result.txt"
    [ "$shipped_status" = 0 ] || status=1
  else
    status=1
  fi
fi
cleanup

# What the run cost, so that the next change sees its own: the wall time,
# the CPU time of the build and of the tests, the ten slowest tests (a test
# run again counts with its longest run) and the ten costliest.  Each step
# reads its whole input: a reader that stopped early would end the script on
# SIGPIPE.
echo
echo "Wall time: $(( (SECONDS - START_SECONDS) / 60 )) min $(( (SECONDS - START_SECONDS) % 60 )) s"
echo "CPU time (user + system): build $(cpu_text "$BUILD_CPU"), tests $(cpu_text "$TESTS_CPU")"
if [ "$SHIPPED_TESTS" = 1 ]; then
  echo "The shipped build (building its tests and running the engine's): $(( SHIPPED_SECONDS / 60 )) min $(( SHIPPED_SECONDS % 60 )) s," \
    "CPU $(cpu_text "$SHIPPED_CPU")"
fi
if [ "$EXPLORE_CPU" != 0 ]; then
  # Its build is counted with the shipped build's above.
  echo "The campaign explorer (its run alone): CPU $(cpu_text "$EXPLORE_CPU")"
fi
echo "The ten slowest tests (wall time):"
sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) \.*.* ([0-9]+\.[0-9]+) sec.*$/\2 \1/p' "$BUILD/test-run.txt" |
  awk '{ if (!($2 in t) || $1 > t[$2]) t[$2] = $1 } END { for (n in t) printf "  %8.1f s  %s\n", t[n], n }' |
  sort -k1,1nr | sed -n '1,10p'
# The costliest by processor time (user + system of the test's processes; a
# test run again counts with all its runs).
echo "The ten costliest tests (CPU time):"
awk '{ name = $0; sub(/^[^ ]+ /, "", name); t[name] += $1 } END { for (n in t) printf "  %8.1f s  %s\n", t[n], n }' \
  "$BUILD/test-cpu.txt" | sort -k1,1nr | sed -n '1,10p'
# Every test that needed another run, with its first failure, then ctest's
# own count.
awk -f "$ROOT/scripts/list-retried-tests.awk" "$BUILD/test-run.txt"
echo
grep -E '^[0-9]+% tests passed' "$BUILD/test-run.txt" | tail -n 1 || true
if [ "$SHIPPED_TESTS" = 1 ]; then
  awk -f "$ROOT/scripts/list-retried-tests.awk" "$SHIPPED/test-run.txt"
  echo "In the shipped build: $(grep -E '^[0-9]+% tests passed' "$SHIPPED/test-run.txt" | tail -n 1 || true)"
fi
exit "$status"
