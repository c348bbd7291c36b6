# The libraries the program links, as targets named for what they are: quillmar::sodium,
# quillmar::archive, quillmar::curl. Linux takes the system's; Windows the static builds of
# scripts/windows-libraries.sh.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(Threads REQUIRED)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/DependenciesWindows.cmake)
else()
  find_package(nlohmann_json 3 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(ARCHIVE REQUIRED IMPORTED_TARGET libarchive)
  add_library(quillmar::sodium ALIAS PkgConfig::SODIUM)
  add_library(quillmar::archive ALIAS PkgConfig::ARCHIVE)
  add_library(quillmar::curl ALIAS PkgConfig::CURL)
endif()
