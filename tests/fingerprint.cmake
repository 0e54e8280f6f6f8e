# One fixed run of the program, compared with one golden file by every build,
# native or cross-compiled: same seed and pad, same tables, draws, frames and
# score file, whatever the CPU. tools/fingerprint-golden.sh rewrites the file
# when a change is meant to alter the game.
torvanel_test_program(fingerprint fingerprint.cpp scriptpad.cpp $<TARGET_OBJECTS:torvanel_entry>)
target_link_libraries(fingerprint PRIVATE torvanel_game)

# Through CMAKE_CROSSCOMPILING_EMULATOR when cross-compiled.
add_test(NAME fingerprint COMMAND fingerprint ${CMAKE_CURRENT_SOURCE_DIR}/golden/fingerprint.txt)
set_tests_properties(fingerprint PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" LABELS unit)
