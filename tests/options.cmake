# The desktop's options, screenshots and replays, and the golden replays that
# guard every picture of the game. Included from tests/CMakeLists.txt.
if(NOT TORVANEL_GP2X)
  pkg_check_modules(TESTPNG REQUIRED IMPORTED_TARGET libpng)

  add_executable(options_tests support.cpp options_test.cpp replay_test.cpp picture_test.cpp
                               replayrun_test.cpp)
  target_link_libraries(options_tests PRIVATE torvanel_platform GTest::gtest PkgConfig::TESTPNG)
  target_include_directories(options_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(options_tests PRIVATE ${TEST_DEFINITIONS})
  set_target_properties(options_tests PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_compile_options(options_tests PRIVATE -Wall -Wextra -Werror)
  add_dependencies(options_tests torvanel torvanel_font)
  gtest_discover_tests(options_tests PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" LABELS unit)

  # Each golden replay played back headless, picture by picture.
  add_executable(replaycheck replaycheck.cpp)
  set_target_properties(replaycheck PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
  target_compile_options(replaycheck PRIVATE -Wall -Wextra -Werror)
  add_dependencies(replaycheck torvanel torvanel_font)
  file(GLOB GOLDEN_REPLAYS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/replays/*.rpl)
  foreach(replay ${GOLDEN_REPLAYS})
    get_filename_component(name ${replay} NAME_WE)
    set(golden ${CMAKE_CURRENT_SOURCE_DIR}/replays/${name})
    add_test(NAME replay.${name}
             COMMAND replaycheck $<TARGET_FILE:torvanel> ${CMAKE_BINARY_DIR}/torvanel.ttf
                     ${replay} ${golden}.frames ${golden}.sco)
    set_tests_properties(replay.${name} PROPERTIES LABELS replay ENVIRONMENT "SDL_VIDEODRIVER=dummy")
  endforeach()
endif()

# The same replays through the scripted pad: the desktop layer must not
# change a pixel of what the game draws.
add_executable(golden_tests support.cpp world.cpp scriptpad.cpp golden_test.cpp
                            ${PROJECT_SOURCE_DIR}/src/replay.cpp $<TARGET_OBJECTS:torvanel_entry>)
target_link_libraries(golden_tests PRIVATE torvanel_game GTest::gtest)
target_include_directories(golden_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(golden_tests PRIVATE ${TEST_DEFINITIONS}
                           TORVANEL_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/replays")
set_target_properties(golden_tests PROPERTIES CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON)
target_compile_options(golden_tests PRIVATE -Wall -Wextra -Werror)
add_dependencies(golden_tests torvanel_font)
gtest_discover_tests(golden_tests PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" LABELS replay)
