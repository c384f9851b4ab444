# Third-party code of the Windows build. The launcher's HTTP, digests,
# sockets, drawing and images use the system's own libraries; only zstd and
# libsodium (the signatures of releases) are compiled in, from the Debian
# source packages that ./scripts/deps windows unpacks. The operator toolkit's local server and the tests' loopback server
# use cpp-httplib, a single header, from its Debian source package too.

set(MIREN_ZSTD_SOURCE ${PROJECT_SOURCE_DIR}/build/deps/zstd CACHE PATH "zstd sources (Debian's libzstd source package)")
if(NOT EXISTS ${MIREN_ZSTD_SOURCE}/lib/zstd.h)
  message(FATAL_ERROR "zstd sources not found in ${MIREN_ZSTD_SOURCE}: run ./scripts/deps windows")
endif()
file(GLOB miren_zstd_sources
  ${MIREN_ZSTD_SOURCE}/lib/common/*.c
  ${MIREN_ZSTD_SOURCE}/lib/decompress/*.c
  ${MIREN_ZSTD_SOURCE}/lib/compress/*.c
  ${MIREN_ZSTD_SOURCE}/lib/dictBuilder/*.c)
# One library: the launcher links only the decoder's objects out of it, the
# operator toolkit and the test fixtures the compressor's and the dictionary
# trainer's too.
add_library(miren_zstd STATIC ${miren_zstd_sources})
target_include_directories(miren_zstd SYSTEM PUBLIC ${MIREN_ZSTD_SOURCE}/lib)
# The decoder's hand-written assembly is in the ELF form only.
target_compile_definitions(miren_zstd PUBLIC ZSTD_DISABLE_ASM)

set(MIREN_HTTPLIB_SOURCE ${PROJECT_SOURCE_DIR}/build/deps/httplib CACHE PATH
  "cpp-httplib sources (Debian's cpp-httplib source package: the whole header)")
if(NOT EXISTS ${MIREN_HTTPLIB_SOURCE}/httplib.h)
  message(FATAL_ERROR "cpp-httplib sources not found in ${MIREN_HTTPLIB_SOURCE}: run ./scripts/deps windows")
endif()
add_library(miren_httplib INTERFACE)
target_include_directories(miren_httplib SYSTEM INTERFACE ${MIREN_HTTPLIB_SOURCE})
target_link_libraries(miren_httplib INTERFACE ws2_32 crypt32)

set(MIREN_SODIUM_SOURCE ${PROJECT_SOURCE_DIR}/build/deps/libsodium CACHE PATH
  "libsodium sources (Debian's libsodium source package)")
set(miren_sodium_lib ${MIREN_SODIUM_SOURCE}/src/libsodium)
if(NOT EXISTS ${miren_sodium_lib}/include/sodium.h)
  message(FATAL_ERROR "libsodium sources not found in ${MIREN_SODIUM_SOURCE}: run ./scripts/deps windows")
endif()
# The version header is what libsodium's configure script would write.
file(STRINGS ${MIREN_SODIUM_SOURCE}/configure.ac miren_sodium_init REGEX "^AC_INIT")
string(REGEX MATCH "\\[([0-9]+\\.[0-9]+\\.[0-9]+)\\]" miren_sodium_version "${miren_sodium_init}")
set(VERSION ${CMAKE_MATCH_1})
file(STRINGS ${MIREN_SODIUM_SOURCE}/configure.ac miren_sodium_major REGEX "^SODIUM_LIBRARY_VERSION_MAJOR=")
file(STRINGS ${MIREN_SODIUM_SOURCE}/configure.ac miren_sodium_minor REGEX "^SODIUM_LIBRARY_VERSION_MINOR=")
string(REGEX REPLACE ".*=" "" SODIUM_LIBRARY_VERSION_MAJOR "${miren_sodium_major}")
string(REGEX REPLACE ".*=" "" SODIUM_LIBRARY_VERSION_MINOR "${miren_sodium_minor}")
set(SODIUM_LIBRARY_MINIMAL_DEF "")
# The headers as libsodium installs them, with the version header beside
# the headers it includes.
set(miren_sodium_include ${PROJECT_BINARY_DIR}/generated/sodium)
file(COPY ${miren_sodium_lib}/include/ DESTINATION ${miren_sodium_include}
  FILES_MATCHING PATTERN "*.h")
configure_file(${miren_sodium_lib}/include/sodium/version.h.in
  ${miren_sodium_include}/sodium/version.h @ONLY)
# Every source: the ones written for processor extensions compile to nothing
# without the HAVE_* macros of configure, so the portable code is used.
file(GLOB_RECURSE miren_sodium_sources ${miren_sodium_lib}/*.c)
add_library(miren_sodium STATIC ${miren_sodium_sources})
target_include_directories(miren_sodium SYSTEM PUBLIC ${miren_sodium_include})
target_include_directories(miren_sodium PRIVATE ${miren_sodium_include}/sodium)
target_compile_definitions(miren_sodium PUBLIC SODIUM_STATIC)
target_compile_definitions(miren_sodium PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1 HAVE_TI_MODE=1)
target_compile_options(miren_sodium PRIVATE -w)
# The system's randomness (RtlGenRandom).
target_link_libraries(miren_sodium PUBLIC advapi32)
