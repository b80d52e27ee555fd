# Cross-compiling for 64-bit Windows with mingw-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   ${TW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER  ${TW_HOST}-windres)
set(CMAKE_AR           /usr/bin/${TW_HOST}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${TW_HOST}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Test programs (and gtest discovery) run under Wine through our wrapper,
# which gives them a private prefix and a quiet debug channel.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
