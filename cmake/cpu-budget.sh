#!/bin/sh
# cpu-budget.sh SECONDS PROGRAM [ARGUMENTS...]
#
# Runs a test program with a budget of processor time: the program, and each
# process it starts, is stopped once it has used SECONDS of its own
# (SIGXCPU, "CPU time limit exceeded"; SIGKILL ten seconds of its time
# later).  A test that loops is stopped after the same work however busy the
# machine is; on a loaded machine it only takes longer to get there.
seconds="$1"
shift
ulimit -S -t "$seconds" && ulimit -H -t $((seconds + 10)) || exit 125
exec "$@"
