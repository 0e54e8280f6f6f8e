#!/bin/sh
# Runs a fuzz target on a fresh copy of its corpus, with its dictionary.
#   run.sh TARGET CORPUS WORK [SEEDFILE...] [libFuzzer options...]
# CORPUS (tests/fuzz/corpus/NAME) is only read: what the run finds that is
# new goes to WORK/inputs, made anew with the SEEDFILEs in it; a crash, or an
# input that takes over a minute (a frozen frontend), is written to
# WORK/crashes/ and ends the run with a non-zero status.
set -eu
# Absolute: some targets work in a scratch folder of their own.
target=$(realpath "$1") corpus=$(realpath "$2")
shift 2
rm -rf "$1"
mkdir -p "$1/inputs" "$1/crashes"
work=$(realpath "$1")
shift
while [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; do
    cp "$1" "$work/inputs/"
    shift
done
dict=$(dirname "$corpus")/../$(basename "$corpus").dict
[ -f "$dict" ] && set -- -dict="$dict" "$@"
# A target on the sanitizers' shared runtime (the core's) needs it loaded
# first, before the C++ library libFuzzer brings.
runtime=$(ldd "$target" | sed -n 's/.*=> \(.*libclang_rt\.asan[^ ]*\) .*/\1/p')
[ -z "$runtime" ] || export LD_PRELOAD="$runtime"
exec "$target" -artifact_prefix="$work/crashes/" -timeout=60 -print_final_stats=1 "$@" \
    "$work/inputs" "$corpus"
