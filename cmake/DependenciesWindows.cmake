# The Windows libraries: static archives made by scripts/windows-libraries.sh, whose folder the
# configure step names with QUILLMAR_WINDOWS_LIBRARIES. Static programs run under Wine as they are.
set(QUILLMAR_WINDOWS_LIBRARIES "" CACHE PATH
    "Folder of the Windows libraries (printed by scripts/windows-libraries.sh)")
if(NOT EXISTS "${QUILLMAR_WINDOWS_LIBRARIES}/.complete")
  message(FATAL_ERROR "QUILLMAR_WINDOWS_LIBRARIES must name a finished scripts/windows-libraries.sh "
                      "folder; got '${QUILLMAR_WINDOWS_LIBRARIES}'")
endif()
add_link_options(-static)

# quillmar_windows_library(<name> <archive> <definition> <system libraries...>)
function(quillmar_windows_library name archive definition)
  set(file "${QUILLMAR_WINDOWS_LIBRARIES}/lib/${archive}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "missing Windows library ${file}")
  endif()
  add_library(quillmar::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(quillmar::${name} PROPERTIES
    IMPORTED_LOCATION "${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${QUILLMAR_WINDOWS_LIBRARIES}/include"
    INTERFACE_COMPILE_DEFINITIONS "${definition}"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

find_library(QUILLMAR_MINGW_ZLIB NAMES libz.a z REQUIRED)
quillmar_windows_library(sodium libsodium.a SODIUM_STATIC "")
quillmar_windows_library(archive libarchive_static.a LIBARCHIVE_STATIC "${QUILLMAR_MINGW_ZLIB};bcrypt")
quillmar_windows_library(curl libcurl.a CURL_STATICLIB
                         "ws2_32;crypt32;bcrypt;secur32;advapi32;iphlpapi;normaliz")

# nlohmann-json is header-only: the build machine's headers, copied apart so that the cross build
# never sees the rest of its include folder.
find_file(QUILLMAR_NLOHMANN_JSON_HEADER nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(nlohmann_folder "${QUILLMAR_NLOHMANN_JSON_HEADER}" DIRECTORY)
file(COPY "${nlohmann_folder}" DESTINATION "${CMAKE_BINARY_DIR}/host-headers")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/host-headers")
