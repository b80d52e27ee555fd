# Imported targets for the cross-built third-party libraries. The prefixes come
# from the file that scripts/setup.sh writes into its cache.
if(NOT TARNWICK_DEPS_FILE)
  set(TARNWICK_DEPS_FILE "$ENV{HOME}/.cache/tarnwick-deps/deps-curl-smtp.cmake")
endif()
if(NOT EXISTS "${TARNWICK_DEPS_FILE}")
  message(FATAL_ERROR "Dependencies not built: run scripts/setup.sh first (${TARNWICK_DEPS_FILE})")
endif()
include("${TARNWICK_DEPS_FILE}")

function(tw_import_lib name lib incdir)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${lib}"
                        INTERFACE_INCLUDE_DIRECTORIES "${incdir}")
endfunction()

tw_import_lib(tw::zlib    /usr/x86_64-w64-mingw32/lib/libz.a /usr/x86_64-w64-mingw32/include)
tw_import_lib(tw::crypto  ${OPENSSL_PREFIX}/lib/libcrypto.a ${OPENSSL_PREFIX}/include)
tw_import_lib(tw::ssl     ${OPENSSL_PREFIX}/lib/libssl.a    ${OPENSSL_PREFIX}/include)
tw_import_lib(tw::curl    ${CURL_PREFIX}/lib/libcurl.a      ${CURL_PREFIX}/include)
tw_import_lib(tw::minizip ${MINIZIP_PREFIX}/lib/libminizip.a ${MINIZIP_PREFIX}/include)

set_property(TARGET tw::crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 tw::delay_crypt32
             tw::delay_bcrypt)
set_property(TARGET tw::ssl APPEND PROPERTY INTERFACE_LINK_LIBRARIES tw::crypto)
set_property(TARGET tw::curl APPEND PROPERTY INTERFACE_LINK_LIBRARIES tw::ssl tw::zlib wldap32)
set_property(TARGET tw::curl APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)
set_property(TARGET tw::minizip APPEND PROPERTY INTERFACE_LINK_LIBRARIES tw::zlib)
