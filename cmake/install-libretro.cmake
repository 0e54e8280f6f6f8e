# `cmake --install` of the libretro build: the core where Debian's RetroArch
# looks for cores (LIBDIR/libretro: /usr/lib/<triplet>/libretro with the
# prefix /usr), its info file where it looks for theirs
# (DATADIR/libretro/info), and the licences of what the core carries inside
# (SDL 1.2, FreeType, SDL_ttf's header, the font) in the documentation.
install(TARGETS torvanel_libretro LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/libretro)
install(FILES ${CMAKE_BINARY_DIR}/torvanel_libretro.info
        DESTINATION ${CMAKE_INSTALL_DATADIR}/libretro/info)
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/torvanel-libretro)
install(DIRECTORY ${TORVANEL_LIBRETRO_DEPS}/licences/ DESTINATION ${_doc})
install(FILES ${TORVANEL_FONT_LICENSE} DESTINATION ${_doc} RENAME torvanel.ttf.copyright)
