# Debian's arm-linux-gnueabi cross compiler (package g++-arm-linux-gnueabi)
# against an armel sysroot made by tools/armel-sysroot.sh; CI's ARM build.
#
# The machine: the handheld (TORVANEL_MACHINE=handheld), so the program is
# built exactly as for the device (pad only, no pacing, hand-back to the
# menu). The tests link the scripted pad, not a platform, so the same game
# code is what they check; the desktop variant's own tests stay native.
# -DTORVANEL_MACHINE=libretro builds the libretro core and its tests instead
# (tools/libretro.sh).
#
# Programs built here run through qemu-arm with the sysroot as its library
# prefix: ctest does that by itself.
#
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/armel-debian.cmake \
#         -DTORVANEL_ARMEL_SYSROOT=$PWD/build-arm/sysroot/root
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(TORVANEL_ARMEL_SYSROOT "" CACHE PATH "Unpacked armel packages (tools/armel-sysroot.sh DIR makes DIR/root)")
# try_compile projects see the value too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TORVANEL_ARMEL_SYSROOT)
if(NOT TORVANEL_ARMEL_SYSROOT OR NOT EXISTS "${TORVANEL_ARMEL_SYSROOT}/lib/ld-linux.so.3")
  message(FATAL_ERROR "TORVANEL_ARMEL_SYSROOT must name an armel sysroot: run tools/armel-sysroot.sh DIR "
                      "and pass -DTORVANEL_ARMEL_SYSROOT=DIR/root")
endif()
set(_root "${TORVANEL_ARMEL_SYSROOT}")

# The compiler keeps its own C library and C++ headers (same releases as the
# archive's armel ones); the sysroot adds SDL, SDL_ttf and GoogleTest.
set(CMAKE_FIND_ROOT_PATH "${_root}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${_root}/usr/lib/arm-linux-gnueabi/pkgconfig:${_root}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${_root}")
set(ENV{PKG_CONFIG_PATH} "")

# libSDL pulls in X11, PulseAudio and the rest: let the linker find them
# (PulseAudio keeps a library in a folder of its own, named by its RUNPATH).
set(CMAKE_EXE_LINKER_FLAGS_INIT "")
foreach(_dir lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi/pulseaudio)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${_root}/${_dir}")
endforeach()

find_program(TORVANEL_QEMU_ARM NAMES qemu-arm qemu-arm-static)
if(TORVANEL_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TORVANEL_QEMU_ARM};-L;${_root}")
elseif(NOT DEFINED TORVANEL_TESTS OR TORVANEL_TESTS)
  # The test build runs its ARM binaries to list their tests.
  message(FATAL_ERROR "qemu-arm not found: install qemu-user, or configure with -DTORVANEL_TESTS=OFF")
endif()

set(TORVANEL_MACHINE handheld CACHE STRING "The machine to build for")
