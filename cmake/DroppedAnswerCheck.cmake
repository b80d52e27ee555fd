# The answers the compiler cannot hold: a "not done" answer (a result type,
# or the answer of a [[nodiscard]] function) cast away with (void),
# static_cast<void> or std::ignore, which the compiler takes as read, and a
# stored answer that is then cast away. The build refuses a dropped answer,
# one tested as a truth and one stored and never read (NodiscardCheckControl);
# this check refuses the casts, in every source file of the program's
# folders. Run by ctest:
#   cmake -DSOURCE_DIR=<tree> [-DFILES=<a|b|...>] -P DroppedAnswerCheck.cmake
# The answers are found in the program's own sources: every class declared
# [[nodiscard]], every function that returns one, and every function declared
# [[nodiscard]]. FILES (the control's planted files) are checked instead of
# the program's, against the answers of the program.
cmake_minimum_required(VERSION 3.25)

set(folders framework base system site settings auctions engine core controls features app)
set(product "")
foreach(folder ${folders})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND product ${found})
endforeach()

set(name "[A-Za-z_][A-Za-z0-9_]*")
# The result types, then the functions that answer with one or are
# [[nodiscard]] themselves.
set(types "")
set(answers "")
set(contents "")
foreach(file ${product})
  file(READ ${file} content)
  string(REGEX REPLACE "//[^\n]*" "" content "${content}")
  string(REGEX MATCHALL "(class|struct) +\\[\\[nodiscard[^]]*\\]\\]( +\\[\\[[^]]*\\]\\])* +${name}" declared
         "${content}")
  foreach(line ${declared})
    string(REGEX REPLACE ".* (${name})$" "\\1" type "${line}")
    list(APPEND types ${type})
  endforeach()
  string(REGEX MATCHALL "\\[\\[nodiscard\\]\\][^;{(]*[ \t\n*&:](${name})[ \t]*\\(" marked "${content}")
  foreach(line ${marked})
    string(REGEX REPLACE ".*[ \t\n*&:](${name})[ \t]*\\($" "\\1" function "${line}")
    list(APPEND answers ${function})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES types)
string(JOIN "|" type_names ${types})
foreach(file ${product})
  file(READ ${file} content)
  string(REGEX REPLACE "//[^\n]*" "" content "${content}")
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(${type_names})[ \t\n]+([A-Za-z0-9_]+::)*${name}[ \t]*\\("
         returning "${content}")
  foreach(line ${returning})
    string(REGEX REPLACE ".*[ \t\n:](${name})[ \t]*\\($" "\\1" function "${line}")
    list(APPEND answers ${function})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES answers)
string(JOIN "|" answer_names ${answers})

if(DEFINED FILES)
  string(REPLACE "|" ";" checked "${FILES}")
else()
  set(checked ${product})
endif()

set(violations 0)
foreach(file ${checked})
  file(READ ${file} content)
  if(NOT content MATCHES "\\(void\\)|static_cast<void>|std::ignore")
    continue()
  endif()
  # Line comments say nothing to the compiler.
  string(REGEX REPLACE "//[^\n]*" "" code "${content}")
  string(REGEX MATCHALL "(\\(void\\)|static_cast<void>\\(|std::ignore[ \t]*=)[^;]*" casts "${code}")
  # Where the last cast was found: the next is looked for after it.
  set(offset 0)
  foreach(cast ${casts})
    string(SUBSTRING "${code}" ${offset} -1 rest)
    string(FIND "${rest}" "${cast}" found)
    math(EXPR at "${offset} + ${found}")
    string(LENGTH "${cast}" length)
    math(EXPR offset "${at} + ${length}")
    set(bad "")
    if(cast MATCHES "(^|[^A-Za-z0-9_])(${answer_names})[ \t]*\\(")
      set(bad "casts away the answer of ${CMAKE_MATCH_2}")
    elseif(cast MATCHES "^\\(void\\)[ \t]*(${name})[ \t]*$")
      # A variable cast away: an answer stored and then dropped.
      set(variable ${CMAKE_MATCH_1})
      if(code MATCHES "(^|[^A-Za-z0-9_])(${type_names})[ \t&]+${variable}[ \t]*[=({]")
        set(bad "casts away ${variable}, a stored ${CMAKE_MATCH_2}")
      elseif(code MATCHES "auto[ \t&]+${variable}[ \t]*=[^;]*[^A-Za-z0-9_](${answer_names})[ \t]*\\(")
        set(bad "casts away ${variable}, the stored answer of ${CMAKE_MATCH_1}")
      endif()
    endif()
    if(bad STREQUAL "")
      continue()
    endif()
    string(SUBSTRING "${code}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines line)
    math(EXPR line "${line} + 1")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    message("${shown}:${line}: ${bad}: a \"not done\" answer is read, never cast away")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} answer(s) cast away")
endif()
list(LENGTH types type_count)
list(LENGTH answers answer_count)
message("No answer is cast away (${type_count} result types, ${answer_count} answering functions)")
if(DEFINED VERBOSE)
  message("${types}\n${answers}")
endif()
