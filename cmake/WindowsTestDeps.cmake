# GoogleTest for the Windows test programs, built from the sources Debian's
# googletest package installs (there is no mingw-w64 build of it to link).
set(MIREN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${MIREN_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${MIREN_GOOGLETEST_SOURCE}: run ./scripts/deps windows")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${MIREN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Newer GoogleTest sources name their targets GTest::* themselves.
foreach(name gtest gmock gtest_main)
  if(NOT TARGET GTest::${name})
    add_library(GTest::${name} ALIAS ${name})
  endif()
endforeach()

# nlohmann's JSON parser, which some tests read output with: headers only,
# the same for every target, from Debian's nlohmann-json3-dev. Copied on its
# own, so the host's other headers stay out of the cross build.
set(MIREN_NLOHMANN_JSON_HEADERS /usr/include/nlohmann CACHE PATH "nlohmann JSON headers")
if(NOT EXISTS ${MIREN_NLOHMANN_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "nlohmann JSON headers not found in ${MIREN_NLOHMANN_JSON_HEADERS}: run ./scripts/deps windows")
endif()
file(COPY ${MIREN_NLOHMANN_JSON_HEADERS} DESTINATION ${CMAKE_BINARY_DIR}/deps-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/deps-include)
