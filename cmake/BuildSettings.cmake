# Build settings: values an operator may change to build a launcher for their
# own servers and their own game files, without editing code. Each is a cache
# variable whose default is what the project ships with; all of them reach the
# code through one generated header, common/build_settings.h.
#
# Files already made with the shipped keys (encrypted text files, packed
# containers) can only be read by a launcher built with the same values.

# --- Encrypted game text files -------------------------------------------------
set(MIREN_TEXT_KEY_1 "qeybmtc5ukh0w7xa" CACHE STRING "Key text of encrypted text files, version 1 (16, 24 or 32 bytes)")
set(MIREN_TEXT_KEY_2 "v3zgrlo8pmq1tbye" CACHE STRING "Key text of encrypted text files, version 2 (16, 24 or 32 bytes)")
set(MIREN_TEXT_KEY_3 "umvd$xgq@eayb!nhcozt#wik@rpsh!yj" CACHE STRING "Key text of encrypted text files, version 3 (16, 24 or 32 bytes)")
set(MIREN_TEXT_KEY_4 "ohrwe!tbqc#nmzyxu@gsplv^kdia*fwe" CACHE STRING "Key text of encrypted text files, version 4 (16, 24 or 32 bytes)")
set(MIREN_TEXT_KEY_5 "tycnuj@kolx#vabw!mdqe$rhpig@zfsn" CACHE STRING "Key text of encrypted text files, version 5 (16, 24 or 32 bytes)")
set(MIREN_VERSION5_KEY_MASK "0xA7" CACHE STRING "Version-5 key transform: each key byte b becomes (b XOR mask) + addend")
set(MIREN_VERSION5_KEY_ADDEND "0x3D" CACHE STRING "Version-5 key transform: each key byte b becomes (b XOR mask) + addend")
set(MIREN_KEY_DIGEST_PREFIX "MIRENFC1" CACHE STRING "8 ASCII bytes that begin the cipher's key digest")

# --- Packed containers ---------------------------------------------------------
set(MIREN_CONTAINER_KEY "0f1d41942ae8e5592fa9fd6da1c95848" CACHE STRING
  "The container scrambler's 16 fixed key bytes, as 32 hex digits")

# --- Checks and conversion into C++ literals -----------------------------------

# miren_cxx_string(<out-var> <text>): the text as the inside of a C++ string literal.
function(miren_cxx_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# miren_byte_setting(<out-var> <name>): checks that a setting is one byte (decimal or 0x-hex).
function(miren_byte_setting out name)
  set(value "${${name}}")
  if(value MATCHES "^0[xX]([0-9a-fA-F][0-9a-fA-F]?)$")
    math(EXPR number "0x${CMAKE_MATCH_1}")
  elseif(value MATCHES "^[0-9]+$")
    math(EXPR number "${value}")
  else()
    message(FATAL_ERROR "${name} must be a number from 0 to 255, not '${value}'")
  endif()
  if(number GREATER 255)
    message(FATAL_ERROR "${name} must be a number from 0 to 255, not '${value}'")
  endif()
  set(${out} ${number} PARENT_SCOPE)
endfunction()

foreach(version 1 2 3 4 5)
  # The key text's length is also the cipher's key length.
  string(LENGTH "${MIREN_TEXT_KEY_${version}}" length)
  if(NOT (length EQUAL 16 OR length EQUAL 24 OR length EQUAL 32))
    message(FATAL_ERROR "MIREN_TEXT_KEY_${version} must be 16, 24 or 32 bytes long")
  endif()
  miren_cxx_string(MIREN_TEXT_KEY_${version}_LITERAL "${MIREN_TEXT_KEY_${version}}")
endforeach()

miren_byte_setting(MIREN_VERSION5_KEY_MASK_VALUE MIREN_VERSION5_KEY_MASK)
miren_byte_setting(MIREN_VERSION5_KEY_ADDEND_VALUE MIREN_VERSION5_KEY_ADDEND)

string(LENGTH "${MIREN_KEY_DIGEST_PREFIX}" length)
if(NOT length EQUAL 8)
  message(FATAL_ERROR "MIREN_KEY_DIGEST_PREFIX must be exactly 8 bytes long")
endif()
miren_cxx_string(MIREN_KEY_DIGEST_PREFIX_LITERAL "${MIREN_KEY_DIGEST_PREFIX}")

if(NOT MIREN_CONTAINER_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "MIREN_CONTAINER_KEY must be 32 hex digits")
endif()
string(LENGTH "${MIREN_CONTAINER_KEY}" length)
if(NOT length EQUAL 32)
  message(FATAL_ERROR "MIREN_CONTAINER_KEY must be 32 hex digits")
endif()
string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "0x\\1, " MIREN_CONTAINER_KEY_BYTES "${MIREN_CONTAINER_KEY}")

# --- Web hosts -------------------------------------------------------------------
# The project's web host serves the built-in notice feed and club-war schedule
# and, with its sub-domains, is where links inside the notice feed may point.
set(MIREN_WEB_HOST "miren.example" CACHE STRING "The project's web host (feeds and allowed feed links)")
set(MIREN_DISCORD_API_HOST "discord.com" CACHE STRING "Discord's API host (guild widget)")
set(MIREN_DISCORD_INVITE_HOST "discord.gg" CACHE STRING "Discord's invite host (allowed feed links)")
set(MIREN_DISCORD_MAIN_HOST "discord.com" CACHE STRING "Discord's main host (allowed feed links)")

# Hosts are compared with lower-cased URL text, so they must be lower-case
# names with nothing but letters, digits, '-' and '.'.
foreach(name MIREN_WEB_HOST MIREN_DISCORD_API_HOST MIREN_DISCORD_INVITE_HOST MIREN_DISCORD_MAIN_HOST)
  if(NOT "${${name}}" MATCHES "^[a-z0-9]([a-z0-9.-]*[a-z0-9])?$")
    message(FATAL_ERROR "${name} must be a lower-case host name, not '${${name}}'")
  endif()
endforeach()

# --- Product mark ----------------------------------------------------------------
# The executable's icon is the window's monogram: the first letter of this name
# on this accent, as the window shows it for the game's own server name and logo.
set(MIREN_PRODUCT_NAME "Miren Online" CACHE STRING "Name whose first letter the executable's icon shows")
set(MIREN_PRODUCT_ACCENT "0xFFE0A23C" CACHE STRING "Accent colour of the executable's icon, as 0xAARRGGBB")
if(NOT MIREN_PRODUCT_ACCENT MATCHES "^0[xX][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]$")
  message(FATAL_ERROR "MIREN_PRODUCT_ACCENT must be 0x and 8 hex digits, not '${MIREN_PRODUCT_ACCENT}'")
endif()
miren_cxx_string(MIREN_PRODUCT_NAME_LITERAL "${MIREN_PRODUCT_NAME}")

configure_file(${PROJECT_SOURCE_DIR}/src/common/build_settings.h.in
  ${PROJECT_BINARY_DIR}/generated/common/build_settings.h @ONLY)
