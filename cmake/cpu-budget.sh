#!/bin/sh
# cpu-budget.sh SECONDS PROGRAM [ARGUMENTS...]
#
# Runs a test program with a budget of processor time: the program, and each
# process it starts, is stopped once it has used SECONDS of its own
# (SIGXCPU, "CPU time limit exceeded"; SIGKILL ten seconds of its time
# later).  A test that loops is stopped after the same work however busy the
# machine is; on a loaded machine it only takes longer to get there.
#
# A test that stops making progress is stopped too: when neither the program
# nor any process it started has used the processor for KETRA_STALL_SECONDS
# (300 by default) of wall time, the whole tree is killed ("cpu-budget: no
# progress" on standard error; the test then fails as killed).  A test waiting on something that never
# comes fails after that quiet spell instead of after a wall-clock limit, so
# a machine loaded many times over gives the same results, only later.
#
# With KETRA_CPU_RECORD naming a file (and KETRA_CPU_RECORD_NAME the test),
# the test's processor time (user + system of the program and of every
# process it waited for, in seconds) is appended to that file when it ends,
# as one line "SECONDS NAME" written at once, so that tests running side by
# side never mix their lines.  A tree stopped for making no progress is
# recorded with what it had used by then.
seconds="$1"
shift
stall="${KETRA_STALL_SECONDS:-300}"
record="${KETRA_CPU_RECORD:-}"
name="${KETRA_CPU_RECORD_NAME:-$1}"
unset KETRA_CPU_RECORD KETRA_CPU_RECORD_NAME
ulimit -S -t "$seconds" && ulimit -H -t $((seconds + 10)) || exit 125

# Checks often enough to see a quiet spell of `stall` seconds to within a
# tenth of it (at most every 30 s): each check reads every process's stat
# file, about a fifth of a processor second on a busy machine, and the
# checks of all the tests of a run add up to minutes when they come often.
poll=$((stall / 10))
[ "$poll" -lt 1 ] && poll=1
[ "$poll" -gt 30 ] && poll=30

# The watchdog runs apart from the test: started through a subshell that
# ends at once, it is nobody's child the test could wait for and holds none
# of the test's output.  It follows this script's process (the root of the
# test's tree, the one CTest stops) by its id and start time, so a process
# that later gets the same id is never taken for it.
(
  sh -c '
    root=$1 stall=$2 poll=$3 record=$4 name=$5
    started() { awk "{ sub(/^.*\\) /, \"\"); print \$20 }" "/proc/$root/stat" 2>/dev/null; }
    # The processor time (clock ticks) of the tree rooted at the test: each
    # process counts what it used and what its finished children handed up
    # to it.  The name field of /proc/PID/stat may hold spaces and
    # parentheses, so the fields are counted from its last ")".
    tree() {
      cat /proc/[0-9]*/stat 2>/dev/null | awk -v root="$root" "
        {
          pid = \$1
          rest = \$0
          sub(/^.*\\) /, \"\", rest)
          n = split(rest, f, \" \")
          if (n < 15) next
          parent[pid] = f[2]
          ticks[pid] = f[12] + f[13] + f[14] + f[15]
        }
        END {
          for (p in parent) {
            q = p
            for (depth = 0; depth < 64 && q != \"\" && q != 0 && q != root; depth++) q = parent[q]
            if (q == root) print p, ticks[p]
          }
        }"
    }
    birth=$(started)
    [ -n "$birth" ] || exit 0
    last=""
    quiet=0
    while sleep "$poll"; do
      [ "$(started)" = "$birth" ] || exit 0
      listing=$(tree)
      total=$(printf "%s\n" "$listing" | awk "{ s += \$2 } END { print s + 0 }")
      if [ "$total" = "$last" ]; then
        quiet=$((quiet + poll))
      else
        quiet=0
        last=$total
      fi
      if [ "$quiet" -ge "$stall" ]; then
        [ "$(started)" = "$birth" ] || exit 0
        echo "cpu-budget: no progress: no processor time used for $quiet s; stopping the test" >"/proc/$root/fd/2"
        kill -KILL $(printf "%s\n" "$listing" | awk "{ print \$1 }") 2>/dev/null
        [ -n "$record" ] && awk -v t="$total" -v hz="$(getconf CLK_TCK)" -v n="$name" \
          "BEGIN { printf \"%.2f %s\\n\", t / hz, n }" >>"$record"
        exit 0
      fi
    done
  ' watchdog "$$" "$stall" "$poll" "$record" "$name" </dev/null >/dev/null 2>&1 &
)
if [ -z "$record" ]; then
  exec "$@"
fi

# The program runs as this script's child, with its standard input, so that
# its time can be read once it has been waited for.  Its exit status passes
# through; a program ended by a signal ends this script by the same signal
# (a status above 128 from the shell), so CTest sees what the program did.
"$@"
status=$?
# Fields 14 to 17 of /proc/PID/stat (counted from the name's last ")", as
# the watchdog does): this script's own user and system time and those of
# the children it waited for, which hold their own waited-for children's.
awk -v hz="$(getconf CLK_TCK)" -v n="$name" \
  '{ sub(/^.*\) /, ""); printf "%.2f %s\n", ($12 + $13 + $14 + $15) / hz, n }' "/proc/$$/stat" >>"$record"
if [ "$status" -gt 128 ] && [ "$status" -le 192 ]; then
  trap - "$((status - 128))" 2>/dev/null
  kill "-$((status - 128))" "$$"
fi
exit "$status"
