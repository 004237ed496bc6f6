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

# With a record file the test's processor time is appended when it ends:
# one line "SECONDS NAME", which counts the work of a grandchild the program
# waited for; the program's status and signals still pass through, and a
# tree stopped for no progress is recorded too.
rm -f record.txt
KETRA_CPU_RECORD=record.txt KETRA_CPU_RECORD_NAME=Suite.part1of2 sh "$script" 60 sh -c \
  'sh -c "i=0; while [ \$i -lt 2000000 ]; do i=\$((i+1)); done"; exit 3'
check "a recorded program's status passes through" "$?" 3
check "its time is one line with its name" "$(awk 'END { print NR, $2 }' record.txt 2>&1)" "1 Suite.part1of2"
awk '$1 >= 0.5 { found = 1 } END { exit !found }' record.txt 2>/dev/null
status=$?
check "and counts its grandchild's work ($(cat record.txt 2>/dev/null))" "$status" 0
KETRA_CPU_RECORD=record.txt KETRA_CPU_RECORD_NAME=Interrupted sh "$script" 60 sh -c 'kill -INT $$; exit 0'
check "a recorded program's interrupt ends the wrapper too" "$?" 130
KETRA_STALL_SECONDS=2 KETRA_CPU_RECORD=record.txt KETRA_CPU_RECORD_NAME=Stalled sh "$script" 600 sleep 3600 2>/dev/null
check "a recorded program that only sleeps is stopped" "$?" 137
# The watchdog writes the stopped tree's line just after stopping it (the
# count is only a last guard against a wait without end).
i=0
while ! grep -q " Stalled$" record.txt 2>/dev/null && [ "$i" -lt 3000 ]; do sleep 0.1; i=$((i + 1)); done
check "each recorded run has its line" "$(awk '{ print $2 }' record.txt 2>&1 | tr '\n' ' ')" "Suite.part1of2 Interrupted Stalled "

rm -f stall.err busy.out record.txt
exit "$failed"
