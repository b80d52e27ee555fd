# Run as a script (cmake -P) by the ImportCheck test: the program's load-time
# imports leave out the DLLs it loads on first use, those DLLs are still bound
# for that first use, and its sections are page-aligned in the file (so that
# Wine maps it rather than copying it into memory).
# -DOBJDUMP=<objdump> -DPROGRAM=<tarnwick.exe> -DDELAYED=<dll;dll...>
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the headers of ${PROGRAM}")
endif()
string(TOLOWER "${headers}" lower)
set(problems "")
foreach(dll ${DELAYED})
  string(TOLOWER "${dll}" name)
  string(FIND "${lower}" "dll name: ${name}\n" at)
  if(at GREATER -1)
    string(APPEND problems "${dll} is imported at load time\n")
  endif()
  file(STRINGS ${PROGRAM} named REGEX "^${dll}$" LIMIT_COUNT 1)
  if(NOT named)
    string(APPEND problems "${dll} is not named in the program for its first use\n")
  endif()
endforeach()
if(NOT headers MATCHES "FileAlignment[ \t]+0*1000\n")
  string(APPEND problems "the sections are not page-aligned in the file\n")
endif()
if(problems)
  message(FATAL_ERROR "${PROGRAM}:\n${problems}")
endif()
message(STATUS "${PROGRAM}: ${DELAYED} load on first use; sections page-aligned")
