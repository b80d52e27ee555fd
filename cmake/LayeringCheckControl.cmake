# The layering check's control: a small tree with a bad include planted in a
# sub-folder and a source file in no declared folder must fail the check, each
# named by its file (and line), while an include the rules allow passes. Run
# by ctest:
#   cmake -DRULES=<build>/LayerRules.cmake -DCHECK=<LayeringCheck.cmake>
#         -DWORK=<scratch folder> -P LayeringCheckControl.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/features/update/Planted.cpp "// planted\n#include \"features/alerts/AlertText.h\"\n")
file(WRITE ${WORK}/app/grid/Allowed.h "#include \"app/program/MainDlg.h\"\n#include \"features/options/SettingPage.h\"\n")
file(WRITE ${WORK}/features/Stray.cpp "")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DRULES=${RULES} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "The layering check passed a tree with a planted include:\n${out}")
endif()
foreach(expected "features/update/Planted.cpp:2: features/update/ may not include from features/alerts/"
                 "features/Stray.cpp: in no declared folder")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The layering check did not say \"${expected}\":\n${out}")
  endif()
endforeach()
string(FIND "${out}" "app/grid/Allowed.h" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "The layering check refused an include the rules allow:\n${out}")
endif()
message("Layering control: the planted include and the stray file are reported")
