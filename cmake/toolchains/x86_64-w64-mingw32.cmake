# Cross build for Windows x86-64 with Debian's mingw-w64.
# The -posix compilers are named explicitly: installing the win32 flavour switches the unsuffixed
# names, and that flavour has no std::thread in GCC 12.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

# Windows programs built here run under Wine, for ctest and for discovery of test cases.
find_program(QUILLMAR_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLMAR_WINE})

# Headers and libraries come from the mingw sysroot and the libraries we build for Windows;
# programs (python, openssl, minisign, wixl) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${QUILLMAR_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
