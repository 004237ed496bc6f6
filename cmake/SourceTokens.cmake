# The code of a C++ source as one line of tokens, for the checks that look
# for a way of writing (CheckHolders.cmake, CheckNamedNumbers.cmake):
# comments are gone, a string literal is `" "` and a character literal
# `' '` (their contents gone), lines are joined (also where a backslash
# continues one) and every character that is not part of a name or a
# number stands alone, so that `delete(p);` reads ` delete ( p ) ; ` and
# `key==27` reads ` key = = 27 `.  The line starts and ends with a space:
# a pattern finds a whole token as " name ".
#
#   ketra_source_tokens(<file> <variable> [<regex>])
#
# With a regular expression, a file whose text holds no match of it is not
# read as tokens: the variable is then empty.

function(ketra_source_tokens file variable)
  file(READ "${file}" text)
  if(ARGC GREATER 2 AND NOT text MATCHES "${ARGV2}")
    set(${variable} "" PARENT_SCOPE)
    return()
  endif()
  set(nl "\n")
  # A line continued by a backslash is one line.
  string(REGEX REPLACE "\\\\\r?${nl}" " " text "${text}")
  # Comments, strings and characters in one scan from the start, so that a
  # comment's quote or a string's slashes are seen for what they are.  The
  # scan hands out a list, so the list's own marks are set aside first.
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  set(line_comment "//[^${nl}]*")
  set(block_comment "/\\*[^*]*\\*+([^*/][^*]*\\*+)*/")
  set(string_literal "\"[^\"\\\\${nl}]*(\\\\.[^\"\\\\${nl}]*)*\"")
  set(char_literal "'[^'\\\\${nl}]*(\\\\.[^'\\\\${nl}]*)*'")
  string(REGEX MATCHALL "${line_comment}|${block_comment}|${string_literal}|${char_literal}|[^/\"']+|."
         pieces "${text}")
  set(text "")
  foreach(piece IN LISTS pieces)
    if(piece MATCHES "^/[/*]")
      string(APPEND text " ")
    elseif(piece MATCHES "^[\"'].")
      # A literal stands as its quotes, its contents gone.
      string(SUBSTRING "${piece}" 0 1 quote)
      string(APPEND text " ${quote} ${quote} ")
    else()
      string(APPEND text "${piece}")
    endif()
  endforeach()
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  # Each mark alone, then one space between tokens.
  string(REGEX REPLACE "([^A-Za-z0-9_ \t\r${nl}])" " \\1 " text "${text}")
  string(REGEX REPLACE "[ \t\r${nl}]+" " " text "${text}")
  set(${variable} " ${text} " PARENT_SCOPE)
endfunction()

# Tokens as a reader writes them: no space beside a mark, one between two
# names or numbers (`delete ( p )` reads `delete(p)`).
#
#   ketra_tokens_text(<tokens> <variable>)

function(ketra_tokens_text tokens variable)
  string(STRIP "${tokens}" text)
  string(REGEX REPLACE "([^A-Za-z0-9_]) " "\\1" text "${text}")
  string(REGEX REPLACE " ([^A-Za-z0-9_])" "\\1" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
