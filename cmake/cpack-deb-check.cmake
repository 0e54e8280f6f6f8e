# Read by cpack for each generator: a Debian package only from a build made
# for /usr, since the program finds its font where it was configured to.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "This build installs into ${CPACK_PACKAGING_INSTALL_PREFIX}; a Debian package "
                      "needs one configured for /usr: run tools/package.sh (the game) or tools/libretro.sh (its libretro core)")
endif()
# Every member of the package dated as its source (cmake/reproducible.cmake).
include("${CPACK_TORVANEL_SOURCE_DIR}/cmake/reproducible.cmake")
torvanel_sourcedate("${CPACK_TORVANEL_SOURCE_DIR}" _date)
set(ENV{SOURCE_DATE_EPOCH} "${_date}")
