#!/bin/sh
# symbols_test.sh NM CORE: the core exports the libretro API and nothing
# else, and takes neither SDL, FreeType, rand nor the environment from the
# process it is loaded into.
nm=$1
core=$2
exported=$("$nm" -D --defined-only "$core" | awk '{ print $NF }' | grep -v '^retro_')
if [ -n "$exported" ]; then
    echo "FAIL: the core exports more than retro_*:"
    echo "$exported"
    exit 1
fi
for api in retro_init retro_deinit retro_run retro_load_game retro_unload_game retro_reset; do
    "$nm" -D --defined-only "$core" | grep -q " $api\$" || { echo "FAIL: no $api"; exit 1; }
done
taken=$("$nm" -D --undefined-only "$core" | awk '{ print $NF }' |
        grep -E '^(SDL_|TTF_|FT_|(s?rand|getenv|putenv|setenv)(@|$))')
if [ -n "$taken" ]; then
    echo "FAIL: the core takes these from the process:"
    echo "$taken"
    exit 1
fi
echo "1 passed, 0 failed"
