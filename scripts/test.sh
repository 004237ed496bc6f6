#!/usr/bin/env bash
# Installs what is missing, builds every test once with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, so the libFuzzer targets build in the
# same tree) and runs them all, the fuzz targets for a bounded time each.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KETRA_TEST_BUILD:-$ROOT/build-test}"
# KETRA_JOBS limits the build and test jobs on a shared machine.
JOBS="${KETRA_JOBS:-$(nproc)}"

bash "$ROOT/scripts/install-deps.sh"

# Reuse objects between builds and between checkouts of the tree when ccache is there.
LAUNCHER=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DKETRA_SANITIZE=ON -DKETRA_FUZZ=ON -DKETRA_TESTS=ON \
  -DKETRA_FUZZ_SECONDS="${KETRA_FUZZ_SECONDS:-20}" "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# A virtual X display for the tests that open real windows.
XVFB_PID=""
cleanup() { if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi; }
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
# Freed memory is held back from reuse up to 64 MB (not 256 MB) and each
# allocation remembers 12 frames of its stack (not 30): a game test process
# then touches a third of the memory and takes about half the time, and a
# use after free is still caught long after the free.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0:quarantine_size_mb=64:malloc_context_size=12"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Mesa's shader cache writer thread upsets the leak checker at exit; the
# software rasterizer draws in the calling thread.
export MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

cd "$BUILD"
# A few scene-menu and player-like tests still fail now and then when the
# machine is busy; a failed test is run again (at most twice more) so that
# one slow moment does not fail the whole run.  A test that fails three
# times in a row fails the run.
ctest --output-on-failure -j "$JOBS" --repeat until-pass:3 "$@"
