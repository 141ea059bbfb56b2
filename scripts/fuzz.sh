#!/usr/bin/env bash
# Builds the loader fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each one on its seed corpus.
#
#   scripts/fuzz.sh [--build DIR] [--seconds N] [--clang CLANG++] [--jobs J] [TARGET...]
#
# TARGET: particle_plist, embedded_image, png (default all). Each runs N seconds (default 60), on J
# parallel workers (default 1). New inputs go to DIR/corpus/TARGET; the seeds in tests/fuzz/corpus/TARGET
# are only read. A crash, hang, leak or out-of-memory input is kept in DIR/artifacts/TARGET/ and the
# script exits non-zero, printing how to reproduce it. Keep such an input as a regression by copying it
# into tests/fuzz/corpus/TARGET/ once it is fixed: the reliability tests replay that corpus on every build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds=60
clang=clang++
jobs=1
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --clang) clang="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(particle_plist embedded_image png)
clangc="${clang%++}"
[ -x "$(command -v "$clangc")" ] || clangc=clang

generator=()
command -v ninja > /dev/null && generator=(-G Ninja)
cmake -S "$root/tests/fuzz" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_C_COMPILER="$clangc" > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target $(printf 'fuzz_%s ' "${targets[@]}")

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    artifacts="$build/artifacts/$t"
    mkdir -p "$corpus" "$artifacts"
    echo "== fuzz_$t: ${seconds} s"
    # Leaks are looked for at exit and after each input; 2 GB is far above what any picture of the game needs.
    if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
        -jobs="$jobs" -workers="$jobs" -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$root/tests/fuzz/corpus/$t" > "$build/fuzz_$t.log" 2>&1; then
        status=1
        tail -60 "$build/fuzz_$t.log"
        for a in "$artifacts"/*; do
            [ -e "$a" ] && echo "reproduce: $build/fuzz_$t $a"
        done
    else
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$build/fuzz_$t.log" || true
    fi
done
exit $status
