# A cross toolchain for the GP2X handheld itself: the community ones (Open2x,
# devkitGP2X, the vendor's) are GCC 4.0/4.1 with glibc 2.3 and the old ARM
# ABI, which is why the game's sources stay C++98. Point it at the tools and
# at the folder where SDL, SDL_ttf and FreeType for the device were installed:
#
#   cmake -S . -B build-gp2x -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x.cmake \
#         -DGP2X_PREFIX=/opt/open2x/gcc-4.1.1-glibc-2.3.6/bin/arm-open2x-linux- \
#         -DGP2X_SYSROOT=/opt/open2x/gcc-4.1.1-glibc-2.3.6
#   cmake --build build-gp2x --target package-gp2x
#
# Always the handheld variant (pad only, no pacing, hand-back to the menu);
# the tests are off, they need C++17 and GoogleTest.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(GP2X_PREFIX "" CACHE STRING "Cross tools up to and without 'gcc', e.g. /opt/open2x/bin/arm-open2x-linux-")
set(GP2X_SYSROOT "" CACHE PATH "Folder with include/ and lib/ holding SDL, SDL_ttf and FreeType for the device")
# The device's firmware brings no SDL: link it in.
set(GP2X_LINK_FLAGS "-static" CACHE STRING "Linker flags for the program")
set(GP2X_LIBS "-lfreetype -lz -lpthread -lm -ldl" CACHE STRING
    "Libraries that a static SDL and SDL_ttf still need, last on the link line")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GP2X_PREFIX GP2X_SYSROOT)
if(NOT GP2X_PREFIX)
  message(FATAL_ERROR "Set GP2X_PREFIX to the handheld toolchain, e.g. -DGP2X_PREFIX=/opt/open2x/bin/arm-open2x-linux-")
endif()

set(CMAKE_C_COMPILER ${GP2X_PREFIX}gcc)
set(CMAKE_CXX_COMPILER ${GP2X_PREFIX}g++)
set(CMAKE_STRIP ${GP2X_PREFIX}strip CACHE FILEPATH "Strip for the device")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${GP2X_LINK_FLAGS}")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "${GP2X_LIBS}")

if(GP2X_SYSROOT)
  set(CMAKE_FIND_ROOT_PATH "${GP2X_SYSROOT}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Never the build machine's own .pc files; the device's, if it has any,
# else CMake's FindSDL and FindSDL_ttf search the sysroot.
set(ENV{PKG_CONFIG_LIBDIR} "${GP2X_SYSROOT}/lib/pkgconfig:${GP2X_SYSROOT}/usr/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(TORVANEL_MACHINE handheld CACHE STRING "The machine to build for" FORCE)
set(TORVANEL_TESTS OFF CACHE BOOL "Build the tests")
