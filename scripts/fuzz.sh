#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) over
# zlib, libspng, stb_image, libtiff and pugixml built from Debian's sources with the same instrumentation, and runs
# each one on its seed corpus.
#
#   scripts/fuzz.sh [--build DIR] [--seconds N] [--clang CLANG++] [--jobs J] [--parallel] [--assets DIR]
#                   [TARGET...]
#
# TARGET: particle_plist, embedded_image, png, script (default all). Each runs N seconds (default 60), on
# J parallel workers (default 1); one after the other, or all at once with --parallel. Seeds:
# tests/fuzz/corpus/TARGET, and what tests/fuzz/make_seeds.py takes from the game's generated assets
# (--assets, default build/assets); the dictionaries are tests/fuzz/*.dict.
# New inputs go to DIR/corpus/TARGET; the seeds are only read. A crash, hang, leak or out-of-memory input
# is kept in DIR/artifacts/TARGET/ and the script exits non-zero, printing how to reproduce it. Keep such
# an input as a regression by copying it into tests/fuzz/corpus/TARGET/ once it is fixed: the
# reliability tests replay that corpus on every build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds=60
clang=clang++
jobs=1
parallel=0
assets="$root/build/assets"
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --clang) clang="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --assets) assets="$2"; shift 2 ;;
        --parallel) parallel=1; shift ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        -*) echo "fuzz.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(particle_plist embedded_image png script)
clangc="${clang%++}"
[ -x "$(command -v "$clangc")" ] || clangc=clang
mkdir -p "$build"
build="$(cd "$build" && pwd)"

CC="$clangc" CXX="$clang" "$root/scripts/third-party.sh" fuzz "$build/third-party"

generator=()
command -v ninja > /dev/null && generator=(-G Ninja)
cmake -S "$root/tests/fuzz" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_C_COMPILER="$clangc" \
    -DSALON_THIRD_PARTY_PREFIX="$build/third-party/fuzz" > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target $(printf 'fuzz_%s ' "${targets[@]}")

if [ -d "$assets" ]; then
    python3 "$root/tests/fuzz/make_seeds.py" "$assets" "$build/seeds"
else
    echo "fuzz.sh: no generated assets in $assets; the fuzzers start from tests/fuzz/corpus only"
fi

# The dictionary of each target, if it has one.
declare -A dictionary=([particle_plist]=particle_plist [embedded_image]=png [png]=png [script]=script)

# One target's run; its output goes to DIR/fuzz_TARGET.log, its findings to DIR/artifacts/TARGET.
run_target() {
    local t="$1" corpus="$build/corpus/$1" artifacts="$build/artifacts/$1" dict a
    mkdir -p "$corpus" "$artifacts"
    local seeds=("$root/tests/fuzz/corpus/$t") options=()
    [ -d "$build/seeds/$t" ] && seeds+=("$build/seeds/$t")
    dict="$root/tests/fuzz/${dictionary[$t]:-none}.dict"
    [ -f "$dict" ] && options+=(-dict="$dict")
    # One worker fuzzes in this process; more are processes of their own, which write their logs
    # (fuzz-N.log) into the current directory: one per target.
    [ "$jobs" -gt 1 ] && options+=(-jobs="$jobs" -workers="$jobs")
    mkdir -p "$build/workers/$t"
    # Leaks are looked for at exit and after each input; 2 GB is far above what any picture of the game
    # needs.
    if ! (cd "$build/workers/$t" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "${options[@]}" "$corpus" "${seeds[@]}") > "$build/fuzz_$t.log" 2>&1; then
        echo "== fuzz_$t: FAILED"
        tail -60 "$build/fuzz_$t.log"
        for a in "$artifacts"/*; do
            [ -e "$a" ] && echo "reproduce: $build/fuzz_$t $a"
        done
        return 1
    fi
    # The DONE line carries the edges covered (cov:) and the corpus it ended with.
    echo "== fuzz_$t: ${seconds} s"
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+[[:space:]]+DONE)' "$build/fuzz_$t.log" || true
}

status=0
if [ "$parallel" = 1 ]; then
    pids=()
    for t in "${targets[@]}"; do
        run_target "$t" > "$build/fuzz_$t.summary" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || status=1
        cat "$build/fuzz_${targets[$i]}.summary"
    done
else
    for t in "${targets[@]}"; do
        run_target "$t" || status=1
    done
fi
exit $status
