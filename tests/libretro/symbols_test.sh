#!/bin/sh
# symbols_test.sh NM CORE [OBJDUMP]: the core exports the libretro API and
# nothing else, and takes neither SDL, FreeType, rand nor the environment
# from the process it is loaded into. With OBJDUMP, also what it asks of the
# system: nothing newer than glibc 2.31, no C++ runtime (it carries its own),
# and no library but the C library's own (libc, libm, libdl, and the loader,
# which the C++ runtime's per-thread state is looked up in).
nm=$1
core=$2
objdump=${3:-}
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
if [ -n "$objdump" ]; then
    symbols=$("$objdump" -T "$core") || { echo "FAIL: $objdump -T $core"; exit 1; }
    newest=$(echo "$symbols" | grep -oE '\(GLIBC_[0-9.]+\)' | tr -d '()' | sort -uV | tail -n 1)
    if [ "$(printf '%s\nGLIBC_2.31\n' "$newest" | sort -V | tail -n 1)" != GLIBC_2.31 ]; then
        echo "FAIL: the core needs $newest, newer than glibc 2.31:"
        echo "$symbols" | grep -E '\(GLIBC_2\.(3[2-9]|[4-9][0-9])'
        exit 1
    fi
    runtime=$(echo "$symbols" | grep -E '\((GLIBCXX|CXXABI|GCC)_')
    if [ -n "$runtime" ]; then
        echo "FAIL: the core takes the C++ runtime from the process:"
        echo "$runtime"
        exit 1
    fi
    others=$("$objdump" -p "$core" | awk '$1 == "NEEDED" { print $2 }' |
             grep -v -E '^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|ld-linux[-a-z0-9_]*\.so\.[0-9]+)$')
    if [ -n "$others" ]; then
        echo "FAIL: the core needs more than the C library:"
        echo "$others"
        exit 1
    fi
fi
echo "1 passed, 0 failed"
