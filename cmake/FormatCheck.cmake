# Fails when a source file differs from what clang-format makes of it
# (.clang-format at the top of the tree). Run by ctest:
#   cmake -DSOURCE_DIR=<tree> -DCLANG_FORMAT=<program> -P FormatCheck.cmake
cmake_minimum_required(VERSION 3.25)
# Every folder of sources at the top of the tree (not build trees).
file(GLOB tops RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(files "")
foreach(top ${tops})
  if(IS_DIRECTORY ${SOURCE_DIR}/${top} AND NOT top MATCHES "^(build|\\.)")
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.h)
    list(APPEND files ${found})
  endif()
endforeach()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Source files above are not formatted: run clang-format -i on them")
endif()
list(LENGTH files count)
message("Format: ${count} source files formatted")
