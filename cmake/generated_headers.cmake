# Headers made from the build's settings, under ${LUMETRA_GENERATED_DIR} (on every module's
# include path): the program version from project(VERSION ...) and the release signing key.

set(LUMETRA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${LUMETRA_GENERATED_DIR}/util/version.h
               @ONLY)

set(LUMETRACTL_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Base64 of the 32-byte Ed25519 public key that release install scripts are signed with")
set(LUMETRACTL_UPDATE_PUBLIC_KEY_FILE "" CACHE FILEPATH
    "A file holding the base64 release key (used when LUMETRACTL_UPDATE_PUBLIC_KEY is empty)")
if(LUMETRACTL_UPDATE_PUBLIC_KEY STREQUAL "" AND NOT LUMETRACTL_UPDATE_PUBLIC_KEY_FILE STREQUAL "")
  if(NOT EXISTS "${LUMETRACTL_UPDATE_PUBLIC_KEY_FILE}")
    message(FATAL_ERROR "LUMETRACTL_UPDATE_PUBLIC_KEY_FILE: no file ${LUMETRACTL_UPDATE_PUBLIC_KEY_FILE}")
  endif()
  file(READ "${LUMETRACTL_UPDATE_PUBLIC_KEY_FILE}" key_text)
  string(STRIP "${key_text}" key_text)
  set(LUMETRACTL_UPDATE_PUBLIC_KEY "${key_text}" CACHE STRING "" FORCE)
  # Configure again when the file changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${LUMETRACTL_UPDATE_PUBLIC_KEY_FILE}")
endif()
# 32 bytes in standard base64: 43 characters, the last of them holding 4 bits, and one "=".
if(NOT LUMETRACTL_UPDATE_PUBLIC_KEY STREQUAL "" AND
   NOT LUMETRACTL_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/][A-Za-z0-9+/]*[AEIMQUYcgkosw048]=$")
  message(FATAL_ERROR "LUMETRACTL_UPDATE_PUBLIC_KEY is not the base64 form of a 32-byte key")
endif()
string(LENGTH "${LUMETRACTL_UPDATE_PUBLIC_KEY}" key_length)
if(NOT LUMETRACTL_UPDATE_PUBLIC_KEY STREQUAL "" AND NOT key_length EQUAL 44)
  message(FATAL_ERROR "LUMETRACTL_UPDATE_PUBLIC_KEY is not the base64 form of a 32-byte key")
endif()
if(LUMETRACTL_UPDATE_PUBLIC_KEY STREQUAL "")
  message(STATUS "No release key (LUMETRACTL_UPDATE_PUBLIC_KEY): `update` will refuse to run")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/release_key.h.in
               ${LUMETRA_GENERATED_DIR}/update/release_key.h @ONLY)
