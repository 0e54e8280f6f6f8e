# `cmake --install` of the libretro build: the core where Debian's RetroArch
# looks for cores (LIBDIR/libretro: /usr/lib/<triplet>/libretro with the
# prefix /usr), its info file where it looks for theirs
# (DATADIR/libretro/info), and the licences of what the core carries inside
# (SDL 1.2, FreeType, SDL_ttf's header, the font) in the documentation.
install(TARGETS torvanel_libretro LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/libretro)
install(FILES ${CMAKE_BINARY_DIR}/torvanel_libretro.info
        DESTINATION ${CMAKE_INSTALL_DATADIR}/libretro/info)
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/libretro-torvanel)
install(DIRECTORY ${TORVANEL_LIBRETRO_DEPS}/licences/ DESTINATION ${_doc})
install(FILES ${TORVANEL_FONT_LICENSE} DESTINATION ${_doc} RENAME torvanel.ttf.copyright)
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright DESTINATION ${_doc})
install(FILES ${PROJECT_SOURCE_DIR}/dist/libretro-torvanel.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME libretro-torvanel)
# The changelog compressed as Debian wants it (-9, no name or time stamp).
find_program(TORVANEL_GZIP gzip)
if(TORVANEL_GZIP)
  set(_changelog ${CMAKE_BINARY_DIR}/dist/changelog.gz)
  add_custom_command(OUTPUT ${_changelog}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
                     COMMAND ${TORVANEL_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/dist/changelog > ${_changelog}
                     DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog VERBATIM)
  add_custom_target(torvanel_changelog ALL DEPENDS ${_changelog})
  install(FILES ${_changelog} DESTINATION ${_doc})
endif()

# The Debian package, libretro-torvanel, as Debian names its cores (made by
# tools/libretro.sh from a build configured for /usr).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libretro-torvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Torvanel team <torvanel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "libretro core of Torvanel, an arcade game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Torvanel as a libretro core, for RetroArch and the other libretro
frontends: two gun bases stand back to back on the centre line and square
blocks drift in from both edges. It plays with the frontend's pad, keeps its
best score in the frontend's save folder and plays recorded runs (.rpl).")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Cross-built, the target's C library is not the machine's to read: the
# version it is built against (cmake/libretro-debian11.cmake) is the one asked for.
set(TORVANEL_LIBRETRO_DEB_ARCH "" CACHE STRING "The package's architecture (cross builds)")
if(TORVANEL_LIBRETRO_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TORVANEL_LIBRETRO_DEB_ARCH})
endif()
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.31)")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_ENHANCES retroarch)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-deb-check.cmake)
include(CPack)
