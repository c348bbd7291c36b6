# The Wine prefix that every Windows test program runs in: made once under the build tree, with
# HOME pointing into it, so a test run never touches the user's own ~/.wine.
set(QUILLMAR_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(QUILLMAR_WINE_HOME "${QUILLMAR_WINE_PREFIX}/home")
get_filename_component(wine_folder "${QUILLMAR_WINE}" DIRECTORY)
find_program(QUILLMAR_WINESERVER NAMES wineserver wineserver64 HINTS "${wine_folder}"
             PATHS /usr/lib/wine REQUIRED)
set(wine_environment WINEPREFIX=${QUILLMAR_WINE_PREFIX} HOME=${QUILLMAR_WINE_HOME} WINEDEBUG=-all)
# Test programs, and the discovery of their cases, start through this.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${wine_environment} ${QUILLMAR_WINE})

# The first start of a prefix takes seconds and must end before anything else runs in it.
set(prefix_ready "${QUILLMAR_WINE_PREFIX}/.quillmar-ready")
add_custom_command(
  OUTPUT "${prefix_ready}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${QUILLMAR_WINE_HOME}"
  COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} ${QUILLMAR_WINE} wineboot --init
  COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} ${QUILLMAR_WINESERVER} -w
  COMMAND ${CMAKE_COMMAND} -E touch "${prefix_ready}"
  COMMENT "Making the Wine prefix of the Windows tests"
  VERBATIM)
add_custom_target(quillmar_wine_prefix DEPENDS "${prefix_ready}")

# While the tests run, one wine server stays up: each program then starts in a tenth of the time.
add_test(NAME wine_prefix.start
         COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} ${QUILLMAR_WINESERVER} -p)
add_test(NAME wine_prefix.stop
         COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} ${QUILLMAR_WINESERVER} -k)
set_tests_properties(wine_prefix.start PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows)
set_tests_properties(wine_prefix.stop PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS windows)
