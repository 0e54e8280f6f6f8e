# The web page, built with emcmake: the game's units as they are, the web
# machine (src/web/, with src/standins/) and the real SDL 1.2, FreeType and
# libdeflate that tools/web-deps.sh builds from Debian's source packages.
# Emscripten's own "SDL" (JavaScript over the canvas) is kept out entirely.
#
#   tools/web-deps.sh build-web/deps
#   emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release && cmake --build build-web
#
# The page is build-web/web/torvanel.html with its .js, .wasm (the font
# inside), licences/ and source/: SDL 1.2 is linked in statically, so the
# page serves the complete source it was built from, the game's and each
# library's, as the LGPL asks.
set(TORVANEL_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Folder of tools/web-deps.sh")
set(_web_prefix "${TORVANEL_WEB_DEPS}/prefix")
foreach(_file lib/libSDL.a lib/libfreetype.a lib/libdeflate.a include/SDL/SDL.h
              include/SDL/SDL_ttf.h include/libdeflate.h)
  if(NOT EXISTS "${_web_prefix}/${_file}")
    message(FATAL_ERROR "No ${_file} in ${_web_prefix}: run tools/web-deps.sh ${TORVANEL_WEB_DEPS}")
  endif()
endforeach()

add_library(torvanel_sdl INTERFACE)
target_include_directories(torvanel_sdl SYSTEM INTERFACE "${_web_prefix}/include/SDL"
                                                         "${_web_prefix}/include/freetype2")
target_link_libraries(torvanel_sdl INTERFACE "${_web_prefix}/lib/libSDL.a"
                                             "${_web_prefix}/lib/libfreetype.a")
target_compile_options(torvanel_sdl INTERFACE -sUSE_SDL=0)
target_link_options(torvanel_sdl INTERFACE -sUSE_SDL=0)
# The pictures' CRC-32, as on the desktop.
add_library(torvanel_deflate INTERFACE)
target_include_directories(torvanel_deflate SYSTEM INTERFACE "${_web_prefix}/include")
target_link_libraries(torvanel_deflate INTERFACE "${_web_prefix}/lib/libdeflate.a")

# As the libraries are built (tools/web-deps.sh): SIMD and bulk memory.
add_compile_options(-msimd128 -mbulk-memory)
add_link_options(-msimd128 -mbulk-memory)

set(TORVANEL_WEB_PAGE "${CMAKE_BINARY_DIR}/web")
find_program(TORVANEL_NODE node REQUIRED)

# Links `target` as the page: blocking loops yield through ASYNCIFY, the font
# is in the module itself (no second download for the first picture to wait
# on) and put in the game's folder, the shell is web/shell.html. Only the
# functions on a direct path to a wait are instrumented (every wait is a
# plain call from the poll, the score's store or the replay's fetch, never
# through a pointer): the rest, SDL's blitters and FreeType included, runs
# as compiled, and the module is a quarter smaller.
function(torvanel_webpage target)
  set(shell "${PROJECT_SOURCE_DIR}/web/shell.html")
  set_target_properties(${target} PROPERTIES SUFFIX ".html"
                        RUNTIME_OUTPUT_DIRECTORY "${TORVANEL_WEB_PAGE}")
  target_link_options(${target} PRIVATE
      -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
      -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sMINIFY_HTML=0 -lidbfs.js
      "--shell-file=${shell}"
      "--embed-file=${CMAKE_BINARY_DIR}/torvanel.ttf@/torvanel/torvanel.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${shell}"
                                                     "${CMAKE_BINARY_DIR}/torvanel.ttf")
  # The title picture, made by the game itself under node, goes into the
  # page, to be on screen while the module loads.
  add_dependencies(${target} torvanel_titlepicture)
  set(title "${CMAKE_BINARY_DIR}/titlepicture.txt")
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${TORVANEL_NODE} $<TARGET_FILE:torvanel_titlepicture>
              "${CMAKE_BINARY_DIR}/torvanel.ttf" "${title}"
      COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:${target}> -DPICTURE=${title}
              -P "${PROJECT_SOURCE_DIR}/cmake/titlepicture.cmake"
      VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               "${PROJECT_SOURCE_DIR}/cmake/titlepicture.cmake")
  # Every library and the font go with their licences.
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory "${TORVANEL_WEB_DEPS}/licences"
              "${TORVANEL_WEB_PAGE}/licences"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/torvanel.ttf.LICENSE"
              "${TORVANEL_WEB_PAGE}/licences/torvanel.ttf.copyright"
      COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/LICENSE"
              "${TORVANEL_WEB_PAGE}/licences/torvanel.LICENSE.txt"
      COMMAND ${CMAKE_COMMAND} -E copy_directory "${TORVANEL_WEB_DEPS}/sources"
              "${TORVANEL_WEB_PAGE}/source"
      COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/web/index.html"
              "${TORVANEL_WEB_PAGE}/index.html")
  # The game's own source, packed at every build so it is the one built.
  add_custom_target(${target}_source ALL
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}
              -DOUT=${TORVANEL_WEB_PAGE}/source/torvanel-${PROJECT_VERSION}.tar.gz
              -DNAME=torvanel-${PROJECT_VERSION} -DWORK=${CMAKE_BINARY_DIR}/source-tarball
              -P ${PROJECT_SOURCE_DIR}/cmake/source-tarball.cmake
      COMMENT "Packing the game's source for the page" VERBATIM)

  # Installable and playable offline: the manifest, the game's icon at the
  # sizes it names (dist/drawicon.cpp, compiled for the build machine, as
  # the desktop's icons are), and the service worker that keeps every file
  # the page needs, made again whenever any of them changes.
  find_program(TORVANEL_HOST_CXX NAMES c++ g++ REQUIRED)
  set(drawicon "${CMAKE_BINARY_DIR}/drawicon")
  set(icons "${TORVANEL_WEB_PAGE}/icons")
  add_custom_command(OUTPUT "${drawicon}"
      COMMAND ${TORVANEL_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -Werror
              "${PROJECT_SOURCE_DIR}/dist/drawicon.cpp" -o "${drawicon}" -lpng
      DEPENDS "${PROJECT_SOURCE_DIR}/dist/drawicon.cpp" VERBATIM)
  add_custom_command(OUTPUT "${icons}/192x192/torvanel.png" "${icons}/512x512/torvanel.png"
                            "${icons}/scalable/torvanel.svg"
      COMMAND "${drawicon}" "${icons}" 192 512
      DEPENDS "${drawicon}" VERBATIM COMMENT "Drawing the page's icons")
  add_custom_target(${target}_icons DEPENDS "${icons}/192x192/torvanel.png"
                                            "${icons}/512x512/torvanel.png"
                                            "${icons}/scalable/torvanel.svg")
  set(kept torvanel.html torvanel.js torvanel.wasm index.html torvanel.webmanifest
           icons/192x192/torvanel.png icons/512x512/torvanel.png icons/scalable/torvanel.svg)
  add_custom_target(${target}_offline ALL
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/web/torvanel.webmanifest"
              "${TORVANEL_WEB_PAGE}/torvanel.webmanifest"
      COMMAND ${CMAKE_COMMAND} -DPAGE=${TORVANEL_WEB_PAGE} -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js
              "-DFILES=${kept}" -P "${PROJECT_SOURCE_DIR}/cmake/serviceworker.cmake"
      COMMENT "Writing the page's service worker" VERBATIM)
  add_dependencies(${target}_offline ${target} ${target}_icons)
endfunction()
