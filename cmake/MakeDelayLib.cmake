# Run as a script (cmake -P): makes a delay-load import library for one
# system DLL from its ordinary import library. Every function the ordinary
# library offers goes in, so nothing of ours falls back to a load-time import.
# -DNM=<nm> -DDLLTOOL=<dlltool> -DIMPORT_LIB=<lib*.a> -DDLL=<name.dll>
# -DDEF=<def file to write> -DOUT=<library to write>
execute_process(COMMAND ${NM} -g ${IMPORT_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read ${IMPORT_LIB}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z0-9_@?$]+" code "${symbols}")
set(def "LIBRARY ${DLL}\nEXPORTS\n")
set(count 0)
foreach(entry ${code})
  string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${entry}")
  # A function has its import slot beside its thunk; data has only the slot.
  string(FIND "${symbols}" " I __imp_${name}\n" slot)
  if(slot GREATER -1)
    string(APPEND def "${name}\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no functions found in ${IMPORT_LIB}")
endif()
file(WRITE ${DEF} "${def}")
execute_process(COMMAND ${DLLTOOL} --input-def ${DEF} --dllname ${DLL} --output-delaylib ${OUT}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "dlltool could not make ${OUT}")
endif()
