# package-gp2x: the program as torvanel.gpe beside its font, the font's
# licence and the game's, in a folder torvanel/ inside build/torvanel-gp2x.zip,
# ready to unpack onto the device's card. The zip is written by
# cmake/zipfolder.py, the same bytes from the same source
# (cmake/reproducible.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
set(_gp2x_dir ${CMAKE_BINARY_DIR}/gp2x)
set(_gp2x_zip ${CMAKE_BINARY_DIR}/torvanel-gp2x.zip)
if(TORVANEL_MACHINE STREQUAL "handheld")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # No path of the build in the program: no library folder of the builder's
  # (none is on the card), nor its folders in the debug information, which
  # the program's build id is computed over (GCC from 4.3 on).
  set_target_properties(torvanel PROPERTIES SKIP_BUILD_RPATH ON)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fdebug-prefix-map=/a=b TORVANEL_DEBUG_PREFIX_MAP)
  if(TORVANEL_DEBUG_PREFIX_MAP)
    foreach(_target torvanel torvanel_entry torvanel_game torvanel_shared torvanel_durable
                    torvanel_platform)
      if(TARGET ${_target})
        target_compile_options(${_target} PRIVATE -fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.
                               -fdebug-prefix-map=${PROJECT_BINARY_DIR}=.)
      endif()
    endforeach()
  endif()
  set(_gp2x_strip)
  if(CMAKE_STRIP)
    # The card is small and the device never reads the debug information.
    set(_gp2x_strip COMMAND ${CMAKE_STRIP} ${_gp2x_dir}/torvanel/torvanel.gpe)
  endif()
  add_custom_command(
    OUTPUT ${_gp2x_zip}
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${_gp2x_dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_gp2x_dir}/torvanel
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:torvanel> ${_gp2x_dir}/torvanel/torvanel.gpe
    ${_gp2x_strip}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/torvanel.ttf
            ${CMAKE_BINARY_DIR}/torvanel.ttf.LICENSE ${PROJECT_SOURCE_DIR}/LICENSE
            ${_gp2x_dir}/torvanel
    COMMAND ${CMAKE_COMMAND} -E remove -f ${_gp2x_zip}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/zipfolder.py ${_gp2x_zip}
            ${_gp2x_dir}/torvanel ${TORVANEL_SOURCE_DATE}
    DEPENDS torvanel ${CMAKE_BINARY_DIR}/torvanel.ttf ${CMAKE_BINARY_DIR}/torvanel.ttf.LICENSE
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/zipfolder.py
    COMMENT "Packing torvanel-gp2x.zip for the handheld"
    VERBATIM)
  add_custom_target(package-gp2x DEPENDS ${_gp2x_zip})
else()
  add_custom_target(package-gp2x
    COMMAND ${CMAKE_COMMAND} -E echo "package-gp2x: this is a desktop build; configure with a handheld toolchain file (see docs/handheld.md)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
