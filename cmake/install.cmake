# `cmake --install` and the Debian package (`cpack -G DEB`, made by
# tools/package.sh): the program, its font, a menu entry, icons, AppStream
# metadata, a manual page, the copyright. Included for the desktop only.
#
# Debian keeps games in /usr/games and their data in /usr/share/games:
#   -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DTORVANEL_DATADIR=share/games/torvanel

# A font of the system's own (the default, DejaVu Sans) is linked, not copied:
# the package then depends on the font's package instead of carrying a copy.
if(TORVANEL_FONT MATCHES "^/usr/share/fonts/")
  set(_link_default ON)
else()
  set(_link_default OFF)
endif()
option(TORVANEL_FONT_LINK "Install torvanel.ttf as a link to TORVANEL_FONT instead of a copy"
       ${_link_default})
if(TORVANEL_FONT_LINK AND TORVANEL_FONT STREQUAL "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
  set(_font_package fonts-dejavu-core)
else()
  set(_font_package "")
endif()
set(TORVANEL_DEB_DEPENDS "${_font_package}" CACHE STRING
    "Packages the .deb needs besides its libraries (the linked font's package)")

set(_dist ${PROJECT_SOURCE_DIR}/dist)
set(_out ${CMAKE_BINARY_DIR}/dist)

# The release in the package's changelog is the one project() names.
file(STRINGS ${_dist}/changelog _top LIMIT_COUNT 1)
if(NOT _top MATCHES "^torvanel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "dist/changelog starts with \"${_top}\", not version ${PROJECT_VERSION}")
endif()

# The manual page's options and keys come from the options' and the
# controls' tables, and so does docs/options.md's list of options: made here
# beside the tracked one, which a test holds equal to it.
set(KEYS "@KEYS@")
set(OPTIONS "@OPTIONS@")
configure_file(${_dist}/torvanel.6 ${_out}/torvanel.6.in @ONLY)
add_executable(torvanel_fromtables ${_dist}/fromtables.cpp)
set_target_properties(torvanel_fromtables PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
target_compile_options(torvanel_fromtables PRIVATE -Wall -Wextra -Werror)
target_link_libraries(torvanel_fromtables PRIVATE torvanel_shared)
add_custom_command(OUTPUT ${_out}/torvanel.6
                   COMMAND torvanel_fromtables man ${_out}/torvanel.6.in ${_out}/torvanel.6
                   DEPENDS torvanel_fromtables ${_out}/torvanel.6.in VERBATIM)
add_custom_command(OUTPUT ${_out}/options.md
                   COMMAND torvanel_fromtables doc ${PROJECT_SOURCE_DIR}/docs/options.md
                           ${_out}/options.md
                   DEPENDS torvanel_fromtables ${PROJECT_SOURCE_DIR}/docs/options.md VERBATIM)
configure_file(${_dist}/org.example.torvanel.metainfo.xml ${_out}/org.example.torvanel.metainfo.xml
               @ONLY)

# Manual page and changelog compressed as Debian wants them: -9, no name or
# time stamp in the file, so the same input gives the same bytes.
find_program(TORVANEL_GZIP gzip)
set(_man ${_out}/torvanel.6)
set(_changelog ${_dist}/changelog)
set(_compressed)
if(TORVANEL_GZIP)
  set(_man ${_out}/torvanel.6.gz)
  set(_changelog ${_out}/changelog.gz)
  add_custom_command(OUTPUT ${_man}
                     COMMAND ${TORVANEL_GZIP} -9n -c ${_out}/torvanel.6 > ${_man}
                     DEPENDS ${_out}/torvanel.6 VERBATIM)
  add_custom_command(OUTPUT ${_changelog}
                     COMMAND ${TORVANEL_GZIP} -9n -c ${_dist}/changelog > ${_changelog}
                     DEPENDS ${_dist}/changelog VERBATIM)
  set(_compressed ${_man} ${_changelog})
endif()

# The icon, drawn at the sizes the hicolor theme has.
set(TORVANEL_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(torvanel_drawicon ${_dist}/drawicon.cpp)
set_target_properties(torvanel_drawicon PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
target_compile_options(torvanel_drawicon PRIVATE -Wall -Wextra -Werror)
target_link_libraries(torvanel_drawicon PRIVATE PNG::PNG)
set(_icons ${_out}/icons/scalable/torvanel.svg)
foreach(size ${TORVANEL_ICON_SIZES})
  list(APPEND _icons ${_out}/icons/${size}x${size}/torvanel.png)
endforeach()
add_custom_command(OUTPUT ${_icons}
                   COMMAND torvanel_drawicon ${_out}/icons ${TORVANEL_ICON_SIZES}
                   DEPENDS torvanel_drawicon VERBATIM COMMENT "Drawing the icon")
add_custom_target(torvanel_dist ALL DEPENDS ${_icons} ${_out}/torvanel.6 ${_out}/options.md
                  ${_compressed})

install(TARGETS torvanel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TORVANEL_FONT_LINK)
  # Relative within one top-level folder (the package's /usr), as Debian
  # wants; absolute otherwise, so a staged install still finds the font.
  install(CODE "
    set(_data \"${TORVANEL_DATADIR}\")
    if(NOT IS_ABSOLUTE \"\${_data}\")
      set(_data \"\${CMAKE_INSTALL_PREFIX}/\${_data}\")
    endif()
    set(_target \"${TORVANEL_FONT}\")
    string(REGEX MATCH \"^/[^/]+/\" _top1 \"\${_data}/\")
    string(REGEX MATCH \"^/[^/]+/\" _top2 \"\${_target}\")
    if(_top1 STREQUAL _top2)
      file(RELATIVE_PATH _target \"\${_data}\" \"\${_target}\")
    endif()
    set(_link \"\$ENV{DESTDIR}\${_data}/torvanel.ttf\")
    message(STATUS \"Linking: \${_link} -> \${_target}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${_data}\")
    file(REMOVE \"\${_link}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" -E create_symlink \"\${_target}\" \"\${_link}\"
                    RESULT_VARIABLE _failed)
    if(_failed)
      message(FATAL_ERROR \"cannot link \${_link}\")
    endif()
  ")
else()
  install(FILES ${CMAKE_BINARY_DIR}/torvanel.ttf ${CMAKE_BINARY_DIR}/torvanel.ttf.LICENSE
          DESTINATION ${TORVANEL_DATADIR})
endif()
install(FILES ${_dist}/torvanel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/org.example.torvanel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_out}/icons/scalable/torvanel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${TORVANEL_ICON_SIZES})
  install(FILES ${_out}/icons/${size}x${size}/torvanel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_dist}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Torvanel team <torvanel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: defend the centre line from drifting blocks")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two gun bases stand back to back on the centre line; square blocks drift
in from both edges. Each base fires a fading stream of bullets outward:
move one base at a time, turn its aim and switch between them. Every block
hit scores its width, every block that crosses the centre line drains the
shared life bar. Made for the GP2X handheld, it plays with the keyboard or
a gamepad, in a window or fullscreen.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TORVANEL_DEB_DEPENDS}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The program looks for its font where it was configured to.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-deb-check.cmake)
include(CPack)
