# Fails when a source file includes a header from a folder its own folder may
# not use. Run by ctest:
#   cmake -DSOURCE_DIR=<tree> -DRULES=<build>/LayerRules.cmake -P LayeringCheck.cmake
# A file belongs to the deepest declared folder that holds it, sub-folders
# included; resources/ may be included from anywhere. tests/, bench/ and the
# folders a layer leaves out (the program's entry point, app/main/) are not
# layers and are not checked.
cmake_minimum_required(VERSION 3.25)
include(${RULES})

set(violations 0)
foreach(dir ${TW_LAYERS})
  string(MAKE_C_IDENTIFIER "${dir}" id)
  set(allowed ${TW_ALLOWED_${id}} resources)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(out ${TW_EXCLUDED_${id}})
    list(FILTER files EXCLUDE REGEX "^${SOURCE_DIR}/${out}/")
  endforeach()
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      get_filename_component(folder "${header}" DIRECTORY)
      if(folder STREQUAL "")
        continue()  # a header beside the file itself
      endif()
      # The header's layer: the deepest declared folder that holds it.
      set(layer "")
      foreach(candidate ${TW_LAYERS} resources)
        if(folder STREQUAL candidate OR folder MATCHES "^${candidate}/")
          string(LENGTH "${candidate}" len)
          string(LENGTH "${layer}" best)
          if(len GREATER best)
            set(layer ${candidate})
          endif()
        endif()
      endforeach()
      if(layer STREQUAL "" OR NOT layer IN_LIST allowed)
        # Find the line number for the message.
        file(READ ${file} content)
        string(FIND "${content}" "${line}" pos)
        string(SUBSTRING "${content}" 0 ${pos} before)
        string(REGEX MATCHALL "\n" newlines "${before}")
        list(LENGTH newlines n)
        math(EXPR n "${n} + 1")
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
        if(layer STREQUAL "")
          message("${rel}:${n}: includes \"${header}\", which is in no declared folder")
        else()
          message("${rel}:${n}: ${dir}/ may not include from ${layer}/ (\"${header}\"); it may use: ${allowed}")
        endif()
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the layering")
endif()
message("Layering: every include follows the folder rules")
