# quillmar_windows_resources(<target>): the version block, the icon group and the application
# manifest of a Windows program, compiled by windres from the configuration's identity.
enable_language(RC)

function(quillmar_windows_resources target)
  file(READ "${QUILLMAR_CONFIG}" config)
  string(JSON QUILLMAR_PRODUCT GET "${config}" productName)
  string(JSON QUILLMAR_VERSION GET "${config}" version)
  string(JSON QUILLMAR_COMPANY GET "${config}" package authors)
  string(JSON QUILLMAR_INTERNAL_NAME GET "${config}" package name)
  set(QUILLMAR_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  foreach(text IN ITEMS QUILLMAR_PRODUCT QUILLMAR_COMPANY)
    # windres garbles non-ASCII string literals.
    if(NOT "${${text}}" MATCHES "^[ -~]*$")
      message(FATAL_ERROR "resource text '${${text}}' must be printable ASCII")
    endif()
  endforeach()
  if(NOT QUILLMAR_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "version '${QUILLMAR_VERSION}' is not major.minor.patch")
  endif()
  set(QUILLMAR_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
  set(QUILLMAR_ICON "${CMAKE_SOURCE_DIR}/icons/icon.ico")
  set(resources "${CMAKE_SOURCE_DIR}/src/platform/win32/resources")
  set(QUILLMAR_MANIFEST "${resources}/program.manifest")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUILLMAR_CONFIG}")
  configure_file("${resources}/program.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc.in" @ONLY)
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc"
       INPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc.in")
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc" APPEND PROPERTY
               OBJECT_DEPENDS "${QUILLMAR_ICON}" "${QUILLMAR_MANIFEST}")
endfunction()
