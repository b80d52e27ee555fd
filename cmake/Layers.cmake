# The program's folders as layers: one static library per folder, each naming
# the folders it may use. tw_module records the rules; tw_write_layer_rules
# writes them for the layering check (cmake/LayeringCheck.cmake).

set_property(GLOBAL PROPERTY TW_LAYERS "")

# tw_module(<target> <folder> [USES <folder>...] [LIBS <library>...])
function(tw_module name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;LIBS")
  set(libs ${arg_LIBS})
  set(allowed ${dir})
  foreach(used ${arg_USES})
    get_property(target GLOBAL PROPERTY TW_LAYER_TARGET_${used})
    if(NOT target)
      message(FATAL_ERROR "tw_module(${name}): '${used}' is not declared before '${dir}'")
    endif()
    get_property(below GLOBAL PROPERTY TW_LAYER_ALLOWED_${used})
    list(APPEND libs ${target})
    list(APPEND allowed ${below})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY TW_LAYER_TARGET_${dir} ${name})
  set_property(GLOBAL PROPERTY TW_LAYER_ALLOWED_${dir} ${allowed})
  set_property(GLOBAL APPEND PROPERTY TW_LAYERS ${dir})

  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${libs})
    # Our own code builds without warnings; third-party headers come in as
    # system headers, so their warnings do not count.
    target_compile_options(${name} PRIVATE -Werror)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${libs})
  endif()
endfunction()

function(tw_write_layer_rules file)
  get_property(layers GLOBAL PROPERTY TW_LAYERS)
  set(text "# Written by cmake/Layers.cmake: which folders each folder may include from.\n")
  string(APPEND text "set(TW_LAYERS ${layers})\n")
  foreach(dir ${layers})
    get_property(allowed GLOBAL PROPERTY TW_LAYER_ALLOWED_${dir})
    string(MAKE_C_IDENTIFIER "${dir}" id)
    string(APPEND text "set(TW_ALLOWED_${id} ${allowed})\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
