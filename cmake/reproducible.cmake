include_guard(GLOBAL)
# The same source gives the same bytes, whatever folder, time, time zone or
# umask it is built in: every file packed (the Debian packages, the
# handheld's zip, the web page's source archive) carries the time
# SOURCE_DATE_EPOCH says, the last commit's where it is unset (the top entry
# of dist/changelog in a copy without git); folders are installed
# rwxr-xr-x. Included when configuring, and by cpack through
# cmake/cpack-deb-check.cmake, which sets SOURCE_DATE_EPOCH for CPack's own
# archives.

# torvanel_sourcedate(SOURCE OUT): the time, in seconds since 1970, of the
# source tree at SOURCE.
function(torvanel_sourcedate source out)
  if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  set(_time "")
  find_program(TORVANEL_GIT git)
  if(TORVANEL_GIT AND EXISTS "${source}/.git")
    execute_process(COMMAND "${TORVANEL_GIT}" -C "${source}" log -1 --format=%ct
                    OUTPUT_VARIABLE _time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT _time MATCHES "^[0-9]+$")
    # " -- Name <mail>  Sun, 20 Dec 2026 05:00:00 +0000"
    file(STRINGS "${source}/dist/changelog" _line REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- [^>]*>  " "" _date "${_line}")
    execute_process(COMMAND date -u -d "${_date}" +%s OUTPUT_VARIABLE _time
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT _time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No date for the source in ${source}: set SOURCE_DATE_EPOCH")
  endif()
  set(${out} "${_time}" PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE AND NOT CPACK_GENERATOR)
  torvanel_sourcedate("${PROJECT_SOURCE_DIR}" TORVANEL_SOURCE_DATE)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Where cpack finds this file and the tree it dates.
  set(CPACK_TORVANEL_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
endif()
