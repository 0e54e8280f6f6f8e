# The libretro core built with Debian 11's GCC 10 and glibc 2.31
# (tools/libretro-toolchain.sh DIR ARCH unpacks them into DIR/root), so that
# it loads in frontends on a C library as old as that (tools/libretro.sh).
#
#   TORVANEL_LIBRETRO_TOOLCHAIN   DIR/root of tools/libretro-toolchain.sh
#   TORVANEL_LIBRETRO_TRIPLET     x86_64-linux-gnu (native), aarch64-linux-gnu
#                                 or arm-linux-gnueabihf (cross)
#   TORVANEL_LIBRETRO_SYSROOT     cross only: Debian 11's packages for the
#                                 target (tools/sysroot.sh), GoogleTest and
#                                 what the tests run on under qemu-user
#
# Natively the toolchain's own tree is the sysroot (its C library and
# GoogleTest); the programs it builds run on the machine's newer libraries.
set(TORVANEL_LIBRETRO_TOOLCHAIN "" CACHE PATH "Debian 11's compiler (tools/libretro-toolchain.sh DIR: DIR/root)")
set(TORVANEL_LIBRETRO_TRIPLET x86_64-linux-gnu CACHE STRING "The core's GNU triplet")
set(TORVANEL_LIBRETRO_SYSROOT "" CACHE PATH "Debian 11's target packages (cross builds)")
set(TORVANEL_LIBRETRO_RUNTIMES "" CACHE STRING "Cross builds: more sysroots to run the core's tests in")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TORVANEL_LIBRETRO_TOOLCHAIN
     TORVANEL_LIBRETRO_TRIPLET TORVANEL_LIBRETRO_SYSROOT)
set(_tc "${TORVANEL_LIBRETRO_TOOLCHAIN}")
set(_triplet "${TORVANEL_LIBRETRO_TRIPLET}")

if(_triplet STREQUAL x86_64-linux-gnu)
  set(_prefix "")
else()
  set(_prefix "${_triplet}-")
  set(CMAKE_SYSTEM_NAME Linux)
  if(_triplet MATCHES "^aarch64")
    set(CMAKE_SYSTEM_PROCESSOR aarch64)
    set(_qemu qemu-aarch64)
  else()
    set(CMAKE_SYSTEM_PROCESSOR arm)
    set(_qemu qemu-arm)
  endif()
endif()
if(NOT _tc OR NOT EXISTS "${_tc}/usr/bin/${_prefix}g++-10")
  message(FATAL_ERROR "TORVANEL_LIBRETRO_TOOLCHAIN must name DIR/root of tools/libretro-toolchain.sh DIR ARCH")
endif()
set(CMAKE_C_COMPILER "${_tc}/usr/bin/${_prefix}gcc-10")
set(CMAKE_CXX_COMPILER "${_tc}/usr/bin/${_prefix}g++-10")
set(CMAKE_LIBRARY_ARCHITECTURE ${_triplet})

if(NOT _prefix)
  set(CMAKE_SYSROOT "${_tc}")
  set(_root "${_tc}")
else()
  set(_root "${TORVANEL_LIBRETRO_SYSROOT}")
endif()
# libdeflate (the tests' CRC-32) from the same release.
set(ENV{PKG_CONFIG_LIBDIR} "${_root}/usr/lib/${_triplet}/pkgconfig:${_root}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${_root}")
set(ENV{PKG_CONFIG_PATH} "")
if(NOT _prefix)
  return()
endif()

if((NOT DEFINED TORVANEL_TESTS OR TORVANEL_TESTS) AND NOT EXISTS "${_root}/usr/include/gtest/gtest.h")
  message(FATAL_ERROR "TORVANEL_LIBRETRO_SYSROOT must name Debian 11's ${_triplet} packages with "
                      "libgtest-dev (tools/sysroot.sh, as tools/libretro.sh runs it)")
endif()
# The compiler keeps its own C library; the sysroot adds GoogleTest.
set(CMAKE_FIND_ROOT_PATH "${_root}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TORVANEL_QEMU NAMES ${_qemu} ${_qemu}-static)
if(TORVANEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TORVANEL_QEMU};-L;${_root}")
elseif(NOT DEFINED TORVANEL_TESTS OR TORVANEL_TESTS)
  message(FATAL_ERROR "${_qemu} not found: install qemu-user, or configure with -DTORVANEL_TESTS=OFF")
endif()
set(TORVANEL_MACHINE libretro CACHE STRING "The machine to build for")
