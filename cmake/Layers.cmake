# The program's folders as layers: one static library per folder (with its
# sub-folders), each naming the folders it may use. tw_module records the
# rules; tw_write_layer_rules writes them for the layering check
# (cmake/LayeringCheck.cmake).

set_property(GLOBAL PROPERTY TW_LAYERS "")

# tw_module(<target> <folder> [USES <folder>...] [LIBS <library>...]
#           [EXCLUDE <sub-folder>...])
# A folder's library takes its sub-folders too, but for those named in
# EXCLUDE (relative to the folder) and those declared as folders of their own
# before it.
function(tw_module name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;LIBS;EXCLUDE")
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
  set(excluded "")
  foreach(sub ${arg_EXCLUDE})
    list(APPEND excluded ${dir}/${sub})
  endforeach()
  get_property(declared GLOBAL PROPERTY TW_LAYERS)
  foreach(other ${declared})
    if(other MATCHES "^${dir}/")
      list(APPEND excluded ${other})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY TW_LAYER_TARGET_${dir} ${name})
  set_property(GLOBAL PROPERTY TW_LAYER_ALLOWED_${dir} ${allowed})
  set_property(GLOBAL PROPERTY TW_LAYER_EXCLUDED_${dir} ${excluded})
  set_property(GLOBAL APPEND PROPERTY TW_LAYERS ${dir})

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(out ${excluded})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${out}/")
  endforeach()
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

# tw_private_header(<header> USERS <folder or file>...)
# A header that only the named folders (with their sub-folders) and files may
# include, wherever in the tree the includer sits (tests/ and bench/ too).
set_property(GLOBAL PROPERTY TW_PRIVATE_HEADERS "")
function(tw_private_header header)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USERS")
  string(MAKE_C_IDENTIFIER "${header}" id)
  set_property(GLOBAL APPEND PROPERTY TW_PRIVATE_HEADERS ${header})
  set_property(GLOBAL PROPERTY TW_PRIVATE_USERS_${id} ${arg_USERS})
endfunction()

function(tw_write_layer_rules file)
  get_property(layers GLOBAL PROPERTY TW_LAYERS)
  set(text "# Written by cmake/Layers.cmake: which folders each folder may include from.\n")
  string(APPEND text "set(TW_LAYERS ${layers})\n")
  foreach(dir ${layers})
    get_property(allowed GLOBAL PROPERTY TW_LAYER_ALLOWED_${dir})
    string(MAKE_C_IDENTIFIER "${dir}" id)
    string(APPEND text "set(TW_ALLOWED_${id} ${allowed})\n")
    get_property(excluded GLOBAL PROPERTY TW_LAYER_EXCLUDED_${dir})
    string(APPEND text "set(TW_EXCLUDED_${id} ${excluded})\n")
  endforeach()
  get_property(private GLOBAL PROPERTY TW_PRIVATE_HEADERS)
  string(APPEND text "set(TW_PRIVATE_HEADERS ${private})\n")
  foreach(header ${private})
    string(MAKE_C_IDENTIFIER "${header}" id)
    get_property(users GLOBAL PROPERTY TW_PRIVATE_USERS_${id})
    string(APPEND text "set(TW_PRIVATE_USERS_${id} ${users})\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
