# The game's complete source as the page was built from it, packed for the
# page to serve beside itself:
#
#   cmake -DSOURCE=<tree> -DOUT=<file.tar.gz> -DNAME=<top folder> -DWORK=<scratch> -P source-tarball.cmake
#
# The files are git's, tracked or new and not ignored, as they stand in the
# working tree; outside a git checkout, every file but the build folders.
foreach(_var SOURCE OUT NAME WORK)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "source-tarball.cmake needs -D${_var}=...")
  endif()
endforeach()

set(_files)
find_program(_git git)
if(_git AND EXISTS "${SOURCE}/.git")
  execute_process(COMMAND "${_git}" -C "${SOURCE}" ls-files --cached --others --exclude-standard
                  OUTPUT_VARIABLE _listed RESULT_VARIABLE _failed)
  if(NOT _failed)
    string(REPLACE "\n" ";" _files "${_listed}")
  endif()
endif()
if(NOT _files)
  file(GLOB_RECURSE _files RELATIVE "${SOURCE}" "${SOURCE}/*")
  list(FILTER _files EXCLUDE REGEX "^(build[^/]*|\\.git|\\.cache)/")
endif()

set(_top "${WORK}/${NAME}")
file(REMOVE_RECURSE "${WORK}")
get_filename_component(_outdir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_outdir}")
set(_packed)
foreach(_file ${_files})
  # Deleted but not yet committed: not in the tree the page was built from.
  if(_file AND EXISTS "${SOURCE}/${_file}" AND NOT IS_DIRECTORY "${SOURCE}/${_file}")
    get_filename_component(_dir "${_top}/${_file}" DIRECTORY)
    file(COPY "${SOURCE}/${_file}" DESTINATION "${_dir}")
    list(APPEND _packed "${NAME}/${_file}")
  endif()
endforeach()
list(SORT _packed)
string(REPLACE ";" "\n" _list "${_packed}")
file(WRITE "${WORK}/files.txt" "${_list}\n")
# The same bytes from the same source (cmake/reproducible.cmake): dated as
# the source, in order of name, owned by root, rw-r--r-- or rwxr-xr-x, and
# gzip's header without a name or time. GNU tar and gzip: every Debian has them.
include("${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake")
torvanel_sourcedate("${SOURCE}" _date)
execute_process(COMMAND tar -c --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                        --mtime=@${_date} --mode=a+rX,u+w,go-w --files-from=files.txt
                COMMAND gzip -9n
                OUTPUT_FILE "${OUT}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE _failed)
if(_failed)
  message(FATAL_ERROR "cannot pack ${OUT}")
endif()
file(REMOVE_RECURSE "${WORK}")
