# The Wine prefixes that the Windows test programs run in: made once under the build tree, with
# HOME pointing into each, so a test run never touches the user's own ~/.wine. Programs without
# windows share one prefix; programs with windows get another, used by one test at a time on its
# own display, because Wine's desktop process keeps the display of the program that started it.
get_filename_component(wine_folder "${QUILLMAR_WINE}" DIRECTORY)
find_program(QUILLMAR_WINESERVER NAMES wineserver wineserver64 HINTS "${wine_folder}"
             PATHS /usr/lib/wine REQUIRED)

# quillmar_wine_prefix(<name> <folder>): the prefix in <folder>, made by the target
# quillmar_<name>; sets <name>_environment and <name>_emulator for programs run in it.
function(quillmar_wine_prefix name folder)
  set(environment WINEPREFIX=${folder} HOME=${folder}/home WINEDEBUG=-all)
  set(ready "${folder}/.quillmar-ready")
  # The first start of a prefix takes seconds and must end before anything else runs in it.
  add_custom_command(
    OUTPUT "${ready}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/home"
    COMMAND ${CMAKE_COMMAND} -E env ${environment} ${QUILLMAR_WINE} wineboot --init
    COMMAND ${CMAKE_COMMAND} -E env ${environment} ${QUILLMAR_WINESERVER} -w
    COMMAND ${CMAKE_COMMAND} -E touch "${ready}"
    COMMENT "Making the Wine prefix ${folder}"
    VERBATIM)
  add_custom_target(quillmar_${name} ALL DEPENDS "${ready}")
  set(${name}_environment ${environment} PARENT_SCOPE)
  set(${name}_emulator ${CMAKE_COMMAND} -E env ${environment} ${QUILLMAR_WINE} PARENT_SCOPE)
endfunction()

quillmar_wine_prefix(wine_prefix "${CMAKE_BINARY_DIR}/wine-prefix")
quillmar_wine_prefix(wine_desktop_prefix "${CMAKE_BINARY_DIR}/wine-desktop-prefix")
set(QUILLMAR_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(QUILLMAR_WINE_DESKTOP_PREFIX "${CMAKE_BINARY_DIR}/wine-desktop-prefix")
set(QUILLMAR_WINE_DESKTOP_EMULATOR ${wine_desktop_prefix_emulator})
# Test programs, and the discovery of their cases, start in the shared prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_prefix_emulator})

# While the tests run, one wine server stays up for the shared prefix: each program then starts
# in a tenth of the time. The server puts itself in the background once it listens, detached
# from ctest's pipes; only then may a program start, or that program starts a short-lived server
# of its own in the persistent one's place. Stopping it twice is no error. The first program of
# a session starts the prefix's services, which keep its standard error until the server ends; a
# program of our own starts them here, so that no test's output pipe is held open.
add_test(NAME wine_prefix.start
         COMMAND ${CMAKE_COMMAND} -E env ${wine_prefix_environment} sh -c
                 "\"$0\" -p </dev/null >/dev/null 2>&1; \"$1\" cmd /c exit </dev/null >/dev/null 2>&1"
                 ${QUILLMAR_WINESERVER} ${QUILLMAR_WINE})
add_test(NAME wine_prefix.stop
         COMMAND ${CMAKE_COMMAND} -E env ${wine_prefix_environment} sh -c "\"$0\" -k || true"
                 ${QUILLMAR_WINESERVER})
set_tests_properties(wine_prefix.start PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows)
set_tests_properties(wine_prefix.stop PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS windows)
