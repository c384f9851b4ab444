# Third-party code of the Windows build. The launcher's HTTP, digests,
# sockets, drawing and images use the system's own libraries; only zstd is
# compiled in, from the Debian source package that ./scripts/deps windows
# unpacks. The operator toolkit's local server and the tests' loopback server
# use cpp-httplib, a single header, from its Debian source package too.

set(MIREN_ZSTD_SOURCE ${PROJECT_SOURCE_DIR}/build/deps/zstd CACHE PATH "zstd sources (Debian's libzstd source package)")
if(NOT EXISTS ${MIREN_ZSTD_SOURCE}/lib/zstd.h)
  message(FATAL_ERROR "zstd sources not found in ${MIREN_ZSTD_SOURCE}: run ./scripts/deps windows")
endif()
file(GLOB miren_zstd_sources
  ${MIREN_ZSTD_SOURCE}/lib/common/*.c
  ${MIREN_ZSTD_SOURCE}/lib/decompress/*.c
  ${MIREN_ZSTD_SOURCE}/lib/compress/*.c)
# One library: the launcher links only the decoder's objects out of it, the
# operator toolkit and the test fixtures the compressor's too.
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
