#!/bin/sh
# check.sh BUDGET_SCRIPT
# The test wrapper's two stops and what it passes through: a program that
# waits on something that never comes is stopped once its whole tree has
# been quiet for the stall time; a program whose own process waits while a
# process it started works is not; a program that loops is stopped by its
# processor budget; the exit status of a program that ends is its own, and
# its signals are as they would be without the wrapper.
script="$1"
failed=0
check() {
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: got $2, expected $3"
    failed=1
  else
    echo "ok: $1"
  fi
}

KETRA_STALL_SECONDS=2 sh "$script" 600 sleep 3600 2>stall.err
check "a program that only sleeps is stopped" "$?" 137
grep -q "no progress" stall.err
check "and the reason is written" "$?" 0

KETRA_STALL_SECONDS=2 sh "$script" 600 sh -c \
  'sh -c "i=0; while [ \$i -lt 2000000 ]; do i=\$((i+1)); done"; echo finished' >busy.out
check "a tree working in a grandchild runs to its end" "$?" 0
check "and its output comes through" "$(cat busy.out)" finished

KETRA_STALL_SECONDS=600 sh "$script" 1 sh -c 'while :; do :; done' 2>/dev/null
status=$?
[ "$status" -gt 128 ]
check "a program that loops is stopped by its budget (status $status)" "$?" 0

sh "$script" 60 sh -c 'exit 7'
check "the exit status passes through" "$?" 7

# A program started from a script in the background would find SIGINT
# ignored; the program under test gets it as it would from a terminal.
sh "$script" 60 sh -c 'kill -INT $$; exit 0'
check "an interrupt reaches the program" "$?" 130

rm -f stall.err busy.out
exit "$failed"
