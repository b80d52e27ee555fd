# System DLLs that only some commands use are imported on first call instead
# of at load time: a start that never uses them never maps them (nor what
# they pull in after them), which keeps the program's working set down.
#
# tw_delay_import(<library> <dll file>) defines the target tw::delay_<library>,
# a delay-load import library made from <library>'s ordinary one; link it in
# place of <library>. The first call of any of its functions loads the DLL
# through the runtime's delay-load helper.
find_program(TW_NM NAMES ${TW_HOST}-nm REQUIRED)
find_program(TW_DLLTOOL NAMES ${TW_HOST}-dlltool REQUIRED)

function(tw_delay_import library dll)
  find_library(TW_IMPORT_LIB_${library} NAMES lib${library}.a REQUIRED)
  set(out ${CMAKE_BINARY_DIR}/delayimp/lib${library}_delay.a)
  set(def ${CMAKE_BINARY_DIR}/delayimp/${library}.def)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delayimp
    COMMAND ${CMAKE_COMMAND} -DNM=${TW_NM} -DDLLTOOL=${TW_DLLTOOL} -DIMPORT_LIB=${TW_IMPORT_LIB_${library}}
            -DDLL=${dll} -DDEF=${def} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/MakeDelayLib.cmake
    DEPENDS ${TW_IMPORT_LIB_${library}} ${CMAKE_SOURCE_DIR}/cmake/MakeDelayLib.cmake
    VERBATIM)
  add_custom_target(tw_delay_${library}_lib DEPENDS ${out})
  add_library(tw::delay_${library} STATIC IMPORTED GLOBAL)
  set_target_properties(tw::delay_${library} PROPERTIES IMPORTED_LOCATION ${out})
  add_dependencies(tw::delay_${library} tw_delay_${library}_lib)
  set_property(GLOBAL APPEND PROPERTY TW_DELAYED_DLLS ${dll})
endfunction()
