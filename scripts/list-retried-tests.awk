# Reads what `ctest --output-on-failure --repeat until-pass:N` wrote and
# lists every test that failed and then passed on a later run, with the
# message of its first failure, so that a test that only passes on its second
# or third try is seen instead of counting as a plain pass.
#
#   awk -f list-retried-tests.awk test-run.txt
#
# A failing run's result line ("Test #12: name ...***Failed") is followed by
# the test's output, up to ctest's next line of its own.  Of that output the
# listing keeps the first GoogleTest failure (from its "Failure" line to the
# next "[" line), else the last lines.
function ctest_line(line) {
  return line ~ /^ *Start +[0-9]+: / || line ~ /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: / ||
         line ~ /^[0-9]+% tests passed/ || line ~ /^Total Test time/
}
function close_block(   n, i, from, to, text, failure) {
  if (collecting == "")
    return
  while (lines > 0 && block[lines] == "")
    --lines
  if (!(collecting in message)) {
    from = 0
    for (i = 1; i <= lines; ++i)
      if (block[i] ~ /: Failure$/ || block[i] ~ /^(ERROR|SUMMARY): [A-Za-z]+Sanitizer/ || block[i] ~ /runtime error:/) {
        from = i
        break
      }
    if (from) {
      to = from
      while (to < lines && to - from < 24 && block[to + 1] !~ /^\[ /)
        ++to
      while (to > from && block[to] == "")
        --to
    } else {
      from = lines > 12 ? lines - 11 : 1
      to = lines
    }
    text = ""
    for (i = from; i <= to; ++i)
      text = text "      " block[i] "\n"
    message[collecting] = text
  }
  collecting = ""
  lines = 0
}
{
  if (ctest_line($0))
    close_block()
  else if (collecting != "") {
    if ($0 != "" || lines > 0)
      block[++lines] = $0
    next
  }
}
/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: / {
  name = $0
  sub(/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: /, "", name)
  result = name
  sub(/ .*$/, "", name)
  if (result ~ /\*\*\*/) {
    if (!(name in failures))
      order[++failed] = name
    ++failures[name]
    sub(/^.*\*\*\*/, "", result)
    sub(/ +[0-9.]+ sec.*$/, "", result)
    if (!(name in first_result))
      first_result[name] = result
    collecting = name
    lines = 0
  } else if (result ~ / Passed /) {
    passed[name] = 1
  }
}
END {
  close_block()
  count = 0
  for (i = 1; i <= failed; ++i)
    if (order[i] in passed)
      ++count
  if (count == 0)
    exit 0
  print ""
  print count " test(s) passed only when run again; their first failure:"
  for (i = 1; i <= failed; ++i) {
    name = order[i]
    if (!(name in passed))
      continue
    print "  " name " (failed " failures[name] " time(s) before passing; first: " first_result[name] ")"
    printf "%s", message[name]
  }
}
