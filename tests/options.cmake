# The desktop's options, screenshots and replays, and the golden replays that
# guard every picture of the game. Included from tests/CMakeLists.txt.
if(NOT TORVANEL_GP2X)

  torvanel_gtest(options_tests unit support.cpp options_test.cpp replay_test.cpp
                 picture_test.cpp replayrun_test.cpp)
  target_link_libraries(options_tests PRIVATE torvanel_platform PNG::PNG)
  target_compile_definitions(options_tests PRIVATE TORVANEL_FAKEPAD="$<TARGET_FILE:fakepad>")
  add_dependencies(options_tests torvanel fakepad)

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
torvanel_gtest(golden_tests replay support.cpp world.cpp scriptpad.cpp golden_test.cpp
               ${PROJECT_SOURCE_DIR}/src/replay.cpp $<TARGET_OBJECTS:torvanel_entry>)
target_link_libraries(golden_tests PRIVATE torvanel_game)
target_compile_definitions(golden_tests PRIVATE
                           TORVANEL_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/replays")
