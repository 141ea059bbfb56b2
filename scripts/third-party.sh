#!/usr/bin/env bash
# Builds static zlib, libspng, libtiff, pugixml, stb_image and libdeflate from Debian's own source packages
# (the versions the desktop build links, with Debian's patches), for a target the system's libraries
# cannot serve:
#
#   scripts/third-party.sh FLAVOUR DIR
#
#   wasm   WebAssembly, with the Emscripten toolchain (the browser build)
#   fuzz   clang with libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer (the fuzzers);
#          CC and CXX name other clang binaries
#
# The sources are unpacked into DIR/src (apt-get source; a deb-src entry is derived from the machine's
# own apt sources first when it has none, with sudo when not root). Each library is built once into
# DIR/FLAVOUR (include/, lib/); a stamp per library remembers its version and flags, so later runs
# return at once and a change of either builds that library again. Only the libraries are built: none
# of the packages' tools, tests or documentation.
set -euo pipefail

usage() { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; }
[ $# -eq 2 ] || { usage >&2; exit 2; }
flavour="$1"
dir="$(mkdir -p "$2" && cd "$2" && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

# Source package, Debian version (the main suite's; its security updates may lack source archives).
packages=(
    "zlib 1:1.2.13.dfsg-1"
    "libspng 0.7.3-3"
    "pugixml 1.13-0.2"
    "tiff 4.5.0-6+deb12u4"
    "libstb 0.0~git20220908.8b5f1f3+ds-1"
    "libdeflate 1.14-1"
)

case "$flavour" in
wasm)
    command -v emcc >/dev/null || { echo "third-party: emscripten is not installed" >&2; exit 3; }
    export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
    cc=emcc cxx=em++ ar=emar ranlib=emranlib wrap=(emconfigure) cmake_wrap=(emcmake)
    cflags="-O2"
    # CMake's size probe misreads WebAssembly objects; size_t of wasm32 is 4 bytes.
    tiff_extra=(-DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4)
    ;;
fuzz)
    cc="${CC:-clang}" cxx="${CXX:-clang++}" ar=ar ranlib=ranlib wrap=() cmake_wrap=() tiff_extra=()
    command -v "$cc" >/dev/null || { echo "third-party: $cc is not installed" >&2; exit 3; }
    # As the fuzz targets' own code, less the unsigned wrap and narrowing checks: the codecs' hashes and
    # byte packing do both on purpose.
    cflags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined,float-divide-by-zero"
    cflags+=" -fno-sanitize-recover=all"
    ;;
*)
    usage >&2
    exit 2
    ;;
esac

src="$dir/src"
prefix="$dir/$flavour"
mkdir -p "$src" "$prefix/include" "$prefix/lib" "$prefix/build"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# deb822 stanzas (Types: deb) and one-line entries (deb ...) of the machine's sources, as source entries.
derive_source_entries() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && [ "${f##*/}" != salon-deb-src.sources ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             { n = split($0, lines, "\n"); types = ""
               for (i = 1; i <= n; i++) if (lines[i] ~ /^Types:/) types = lines[i]
               if (types !~ /(^Types:| )deb( |$)/ || types ~ /deb-src/) next
               out = ""
               for (i = 1; i <= n; i++) out = out (lines[i] ~ /^Types:/ ? "Types: deb-src" : lines[i]) "\n"
               printf "%s\n", out }' "$f"
    done
}
derive_list_entries() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && [ "${f##*/}" != salon-deb-src.list ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
    done
}

have_sources() {
    local entry name version known
    for entry in "${packages[@]}"; do
        read -r name version <<<"$entry"
        known="$(apt-cache showsrc "$name" 2>/dev/null || true)"
        grep -qx "Version: $version" <<<"$known" || return 1
    done
}

ensure_source_entries() {
    have_sources && return
    local stanzas lines
    stanzas="$(derive_source_entries)"
    lines="$(derive_list_entries)"
    if [ -z "$stanzas$lines" ]; then
        echo "third-party: no apt sources to derive a deb-src entry from" >&2
        exit 1
    fi
    echo "third-party: adding source entries derived from the machine's apt sources"
    [ -z "$stanzas" ] || printf '%s\n' "$stanzas" | $sudo tee /etc/apt/sources.list.d/salon-deb-src.sources >/dev/null
    [ -z "$lines" ] || printf '%s\n' "$lines" | $sudo tee /etc/apt/sources.list.d/salon-deb-src.list >/dev/null
    $sudo apt-get update -qq
    have_sources || { echo "third-party: the pinned source versions are not in the apt sources" >&2; exit 1; }
}

# The unpacked tree of a source package: NAME-UPSTREAM, with Debian's patches applied.
source_dir() {
    local version="${2#*:}"
    echo "$src/$1-${version%-*}"
}

fetch() {
    local name="$1" version="$2" tree
    tree="$(source_dir "$name" "$version")"
    [ -f "$tree/.fetched" ] && return
    command -v dpkg-source >/dev/null || { echo "third-party: dpkg-source missing (Debian: dpkg-dev)" >&2; exit 1; }
    ensure_source_entries
    rm -rf "$tree"
    (cd "$src" && apt-get source -qq --only-source "$name=$version" 2>&1 | grep -v -e '^W: Download is performed unsandboxed' -e '^dpkg-source: info' || true)
    [ -d "$tree" ] || { echo "third-party: apt-get source $name=$version gave no $tree" >&2; exit 1; }
    rm -f "$src/${name}_"*.tar.* "$src/${name}_"*.dsc
    touch "$tree/.fetched"
}

build_zlib() {
    # Its CMake project needs a file the Debian tarball leaves out; the configure script builds libz.a.
    (cd "$1" && CC="$cc" CFLAGS="$cflags" AR="$ar" RANLIB="$ranlib" "${wrap[@]}" "$2/configure" --static \
        --prefix="$prefix" && make -j "$jobs" libz.a) &&
        cp "$1/libz.a" "$prefix/lib/" && cp "$2/zlib.h" "$1/zconf.h" "$prefix/include/"
}

build_libspng() {
    # One C file; Debian builds it without the SIMD paths (enable_opt=false), and so does this.
    (cd "$1" && "$cc" $cflags -DSPNG_STATIC -DSPNG_DISABLE_OPT=1 -I"$prefix/include" -c "$2/spng/spng.c" \
        -o spng.o && rm -f libspng.a && "$ar" rcs libspng.a spng.o) &&
        cp "$1/libspng.a" "$prefix/lib/" && cp "$2/spng/spng.h" "$prefix/include/"
}

build_libstb() {
    # stb_image alone, as Debian compiles it into libstb: the header's implementation with none of its
    # options set.
    (cd "$1" && printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n' > stb_image.c &&
        "$cc" $cflags -I"$2" -c stb_image.c -o stb_image.o && rm -f libstb.a &&
        "$ar" rcs libstb.a stb_image.o) &&
        cp "$1/libstb.a" "$prefix/lib/" && cp "$2/stb_image.h" "$prefix/include/"
}

build_libdeflate() {
    # The decompressor alone (the game only inflates with it), with its run-time CPU dispatch.
    local files=(utils deflate_decompress zlib_decompress adler32 x86/cpu_features arm/cpu_features) objs=()
    (cd "$1" && for f in "${files[@]}"; do
        "$cc" $cflags -I"$2" -c "$2/lib/$f.c" -o "${f//\//_}.o" || exit 1
        objs+=("${f//\//_}.o")
    done && rm -f libdeflate.a && "$ar" rcs libdeflate.a "${objs[@]}") &&
        cp "$1/libdeflate.a" "$prefix/lib/" && cp "$2/libdeflate.h" "$prefix/include/"
}

cmake_build() {
    local build="$1" source="$2"
    shift 2
    "${cmake_wrap[@]}" cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS="$cflags" \
        -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF --no-warn-unused-cli "$@" &&
        cmake --build "$build" -j "$jobs" && cmake --install "$build"
}

build_pugixml() {
    cmake_build "$1" "$2" -DPUGIXML_BUILD_TESTS=OFF
}

build_tiff() {
    # The library alone, with zlib (Deflate, PixarLog) and libtiff's own codecs; none of the external ones.
    cmake_build "$1" "$2" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
        -Dzlib=ON -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF \
        -Dwebp=OFF -Dtiff-opengl=OFF -Dsphinx=OFF -DZLIB_INCLUDE_DIR="$prefix/include" \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" "${tiff_extra[@]}"
}

# In this order: libspng and libtiff are built against the zlib before them. (The build steps run where
# errexit does not reach, so each one chains its commands with &&.)
for entry in "${packages[@]}"; do
    read -r name version <<<"$entry"
    stamp="$prefix/$name.stamp"
    want="$version $cc $cflags"
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && continue
    fetch "$name" "$version"
    echo "third-party: building $name $version ($flavour)"
    started=$SECONDS
    rm -rf "$prefix/build/$name"
    mkdir -p "$prefix/build/$name"
    log="$prefix/build/$name.log"
    if ! "build_$name" "$prefix/build/$name" "$(source_dir "$name" "$version")" >"$log" 2>&1; then
        tail -40 "$log" >&2
        echo "third-party: building $name failed; the whole log is $log" >&2
        exit 1
    fi
    echo "third-party: $name built in $((SECONDS - started)) s"
    echo "$want" > "$stamp"
done
