# The libretro core (TORVANEL_MACHINE=libretro): the game's units as they are,
# the core's layer (src/libretro/, with src/standins/) and its own SDL 1.2 and
# FreeType, built static and position-independent from Debian's source
# packages by tools/libretro-deps.sh and linked in with every symbol hidden.
#
#   tools/libretro-deps.sh build-libretro/deps
#   cmake -S . -B build-libretro -DTORVANEL_MACHINE=libretro && cmake --build build-libretro
#
# The core is build-libretro/torvanel_libretro.so, its info file beside it.
set(TORVANEL_LIBRETRO_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Folder of tools/libretro-deps.sh")
set(TORVANEL_LIBRETRO_H "/usr/include/libretro-common/libretro.h" CACHE FILEPATH
    "libretro.h (Debian's retroarch-dev)")
set(_core_prefix "${TORVANEL_LIBRETRO_DEPS}/prefix")
foreach(_file lib/libSDL.a lib/libfreetype.a include/SDL/SDL.h include/SDL/SDL_ttf.h)
  if(NOT EXISTS "${_core_prefix}/${_file}")
    message(FATAL_ERROR "No ${_file} in ${_core_prefix}: run tools/libretro-deps.sh ${TORVANEL_LIBRETRO_DEPS}")
  endif()
endforeach()
if(NOT EXISTS "${TORVANEL_LIBRETRO_H}")
  message(FATAL_ERROR "No ${TORVANEL_LIBRETRO_H}: install retroarch-dev or set TORVANEL_LIBRETRO_H")
endif()

# Every object goes into a shared object.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

add_library(torvanel_sdl INTERFACE)
target_include_directories(torvanel_sdl SYSTEM INTERFACE "${_core_prefix}/include/SDL"
                                                         "${_core_prefix}/include/freetype2")
target_link_libraries(torvanel_sdl INTERFACE "${_core_prefix}/lib/libSDL.a"
                                             "${_core_prefix}/lib/libfreetype.a" m)

# libretro.h alone, not the rest of libretro-common beside it.
configure_file("${TORVANEL_LIBRETRO_H}" "${CMAKE_BINARY_DIR}/libretro-api/libretro.h" COPYONLY)
set(TORVANEL_LIBRETRO_API "${CMAKE_BINARY_DIR}/libretro-api")
