#!/usr/bin/env bash
# Cross-builds Zelkor Chess for 64-bit Windows with Debian's MinGW-w64:
#  1. the libraries Debian does not ship for MinGW (SDL2, libepoxy, mpg123,
#     expat, libjpeg-turbo, libpng, FreeType, OpenSSL's libcrypto), from
#     Debian's own source packages, as DLLs, once per machine into a cache
#     folder outside the clone, keyed by their source versions and this
#     script's version;
#  2. the game, zelkor-uci and the cross-built unit tests into
#     build-windows/;
#  3. dist/zelkor-chess-windows-x64.zip: the programs with their DLLs, the
#     content, the two themes, a read-me and the licences (the portable
#     form); and dist/zelkor-chess-VERSION-windows-x64-setup.exe, the
#     installer of the same folder made with NSIS (tools/packaging/windows/installer.nsi).
# ZELKOR_WINDOWS_CACHE moves the cache (default ~/.cache/zelkor-chess-windows).
#
#   build-windows.sh [all|libraries|programs]
# "libraries" does step 1 alone, "programs" steps 2 and 3 (after step 1);
# the test command runs them apart, the libraries beside the Linux build.
set -euo pipefail
step="${1:-all}"
case "$step" in
  all|libraries|programs) ;;
  *) echo "usage: build-windows.sh [all|libraries|programs]" >&2; exit 2 ;;
esac
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

# Raised whenever the way a library is built changes, so that caches built
# the old way are not used.
script_version=2
host=x86_64-w64-mingw32
cache="${ZELKOR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelkor-chess-windows}"
jobs="$(nproc)"
# The longest to build first.
packages=(openssl libsdl2 freetype mpg123 libjpeg-turbo libepoxy libpng1.6 expat)

# The native build runs a generator of its own during the Windows build.
bash tools/install-deps.sh all
started=$SECONDS
say() { echo "build-windows: $*" >&2; }

# --- Debian's source packages, through apt lists of our own -----------------
# The machine's apt configuration is left as it is: the deb-src lines for the
# suites it uses live in the cache with their own lists.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
mkdir -p "$apt_dir/cache/archives/partial"
# Read afresh once a day: a cache that is complete for the newest versions
# the lists named then needs no network.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null | head -n 1)" ]; then
  say "reading Debian's source lists"
  apt-get "${apt_opts[@]}" -q update > "$apt_dir/update.log" 2>&1 || {
    cat "$apt_dir/update.log" >&2; echo "error: cannot read Debian's source lists" >&2; exit 1; }
fi

# The version apt-get source would fetch: the .dsc of the newest one.
source_version() {
  apt-get "${apt_opts[@]}" --print-uris source "$1" 2>/dev/null |
    sed -n "s|^'[^']*/$1_\([^']*\)\.dsc'.*|\1|p" | head -n 1 | sed 's/%2[bB]/+/g; s/%7[eE]/~/g; s/%3[aA]/:/g'
}
versions=""
for p in "${packages[@]}"; do
  v="$(source_version "$p")"
  [ -n "$v" ] || { echo "error: Debian has no source package $p for $codename" >&2; exit 1; }
  versions+="$p=$v "
done
compiler="$($host-gcc-posix -dumpfullversion)"
key="$(printf '%s\n' "script $script_version" "gcc $compiler" $versions | sha256sum | cut -c1-16)"
prefix="$cache/libs-$key"
say "libraries: $versions(key $key)"

# --- one library: fetch, unpack, apply Debian's patches, build, install -------
# apt-get source checks what it fetches against the signed lists and
# unpacks it with Debian's patches applied. The mirror may lack a file of
# the newest version (the .dsc of a security update, say): then the newest
# version that it holds whole is used. When it holds none whole, the
# newest upstream tarball is unpacked here with whatever Debian's part of
# it the mirror has, and the script says so.
fetch_source() {
  local p="$1" dir="$cache/src/$p" v tree
  rm -rf "$dir"; mkdir -p "$dir"
  for v in $(apt-cache "${apt_opts[@]}" showsrc "$p" | sed -n 's/^Version: //p' | sort -u -r -V); do
    rm -rf "$dir"; mkdir -p "$dir"
    if (cd "$dir" && apt-get "${apt_opts[@]}" -q source "$p=$v" > fetch.log 2>&1); then
      tree="$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
      if [ -n "$tree" ]; then
        say "$p: Debian's source $v"
        echo "$p=$v" > "$dir/used"
        echo "$tree"
        return
      fi
    fi
  done
  rm -rf "$dir"; mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" -q --download-only source "$p" > fetch.log 2>&1) || true
  local orig debian
  orig="$(ls "$dir"/*.orig.tar.* 2>/dev/null | grep -v -- '-[a-z0-9]*\.tar\.[a-z0-9]*$' | grep -v '\.asc$' | head -n 1 || true)"
  [ -n "$orig" ] || { cat "$dir/fetch.log" >&2; echo "error: no source of $p could be fetched" >&2; exit 1; }
  tree="$dir/$p-upstream"; mkdir -p "$tree"
  tar -xf "$orig" -C "$tree" --strip-components=1
  debian="$(ls "$dir"/*.debian.tar.* 2>/dev/null | head -n 1 || true)"
  if [ -n "$debian" ]; then
    tar -xf "$debian" -C "$tree"
    if [ -f "$tree/debian/patches/series" ]; then
      grep -v '^\s*#' "$tree/debian/patches/series" | while read -r patch level; do
        [ -n "$patch" ] || continue
        patch -d "$tree" -s -N "${level:--p1}" < "$tree/debian/patches/$patch"
      done
    fi
    say "$p: the mirror holds no version whole; upstream tarball with Debian's patches"
    echo "$p=$(basename "$orig") with Debian's patches" > "$dir/used"
  else
    say "$p: the mirror holds no version whole, nor Debian's part of it; upstream tarball alone"
    echo "$p=$(basename "$orig") alone" > "$dir/used"
  fi
  echo "$tree"
}

cmake_lib() { # source folder, then CMake options
  local src="$1"; shift
  cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/packaging/windows/mingw-w64.cmake" -DZELKOR_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$src/_configure.log" 2>&1 || {
    tail -n 30 "$src/_configure.log" >&2; return 1; }
  cmake --build "$src/_build" -j"$jobs" > "$src/_build.log" 2>&1 || { tail -n 30 "$src/_build.log" >&2; return 1; }
  cmake --install "$src/_build" > /dev/null
}

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig"
export PKG_CONFIG_PATH=""

# libcrypto's pkg-config file, as OpenSSL's own makes it (its make target
# would first build the static libcrypto and libssl, twice the work).
openssl_pc() {
  local major minor patch
  major="$(sed -n 's/^MAJOR=//p' VERSION.dat)"
  minor="$(sed -n 's/^MINOR=//p' VERSION.dat)"
  patch="$(sed -n 's/^PATCH=//p' VERSION.dat)"
  cat <<EOF
prefix=$prefix
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: OpenSSL-libcrypto
Description: OpenSSL cryptography library
Version: $major.$minor.$patch
Libs: -L\${libdir} -lcrypto
Libs.private: -lws2_32 -lgdi32 -lcrypt32
Cflags: -I\${includedir}
EOF
}

build_library() {
  local p="$1" src t0=$SECONDS
  # A library built by an earlier run that stopped short is kept.
  [ -f "$prefix/.built-$p" ] && return
  src="$(fetch_source "$p" | tail -n 1)"
  say "$p: building"
  case "$p" in
    libsdl2)
      # The game uses SDL's video, events, audio and timers; the game
      # controllers, haptics, sensors and 2D renderers are left out.
      cmake_lib "$src" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
        -DSDL_POWER=OFF -DSDL_VULKAN=OFF -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF ;;
    libepoxy)
      meson setup "$src/_build" "$src" --cross-file "$root/tools/packaging/windows/meson-cross.ini" \
        --prefix "$prefix" --libdir lib --buildtype release -Ddefault_library=shared \
        -Dtests=false -Dx11=false -Degl=no -Dglx=no -Ddocs=false > "$src/_configure.log" 2>&1 || {
        tail -n 30 "$src/_configure.log" >&2; return 1; }
      ninja -C "$src/_build" -j"$jobs" install > "$src/_build.log" 2>&1 || { tail -n 30 "$src/_build.log" >&2; return 1; } ;;
    mpg123)
      (cd "$src" && ./configure --host="$host" CC="$host-gcc-posix" --prefix="$prefix" \
        --enable-shared --disable-static --disable-modules --disable-components --enable-libmpg123 \
        --with-cpu=x86-64 > _configure.log 2>&1 && make -j"$jobs" > _build.log 2>&1 && make install > /dev/null 2>&1) || {
        tail -n 30 "$src/_configure.log" "$src/_build.log" >&2 2>/dev/null; return 1; } ;;
    expat)
      # Debian keeps the sources in a folder of their own.
      local expat_src="$src"; [ -f "$src/expat/CMakeLists.txt" ] && expat_src="$src/expat"
      # Debian's patches test "XML_DTD == 1", as its configure script
      # defines it; CMake's header defines it empty.
      sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$expat_src/expat_config.h.cmake"
      cmake_lib "$expat_src" -DEXPAT_SHARED_LIBS=ON -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF ;;
    libjpeg-turbo)
      cmake_lib "$src" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF ;;
    libpng1.6)
      cmake_lib "$src" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR="/usr/$host/include" -DZLIB_LIBRARY="/usr/$host/lib/libz.dll.a" ;;
    freetype)
      cmake_lib "$src" -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON ;;
    openssl)
      # Only libcrypto, of which the programs use MD5 and random bytes:
      # the other digests and ciphers, the public-key systems and the
      # protocols are left out.
      (cd "$src" && ./Configure mingw64 --cross-compile-prefix="$host-" --prefix="$prefix" --libdir=lib \
        shared no-tests no-engine no-module no-legacy no-async no-ssl3 no-comp \
        no-aria no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-cms no-ct no-des no-dh no-dsa \
        no-ec no-gost no-idea no-md4 no-mdc2 no-ocb no-ocsp no-poly1305 no-rc2 no-rc4 no-rmd160 \
        no-scrypt no-seed no-siphash no-siv no-sm2 no-sm3 no-sm4 no-srp no-srtp no-ts no-whirlpool \
        no-cmp no-rfc3779 no-sock no-dgram no-ssl no-tls no-dtls \
        CC=gcc-posix > _configure.log 2>&1 &&
        make -j"$jobs" build_generated > _build.log 2>&1 && make -j"$jobs" libcrypto-3-x64.dll >> _build.log 2>&1 &&
        mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/bin" &&
        cp -r include/openssl "$prefix/include/" && cp libcrypto.dll.a "$prefix/lib/" &&
        cp libcrypto-3-x64.dll "$prefix/bin/" && openssl_pc > "$prefix/lib/pkgconfig/libcrypto.pc") || {
        tail -n 30 "$src/_configure.log" "$src/_build.log" >&2 2>/dev/null; return 1; } ;;
  esac
  rm -rf "$src"
  touch "$prefix/.built-$p"
  say "$p: built in $((SECONDS - t0)) s"
}

if [ -f "$prefix/.complete" ]; then
  say "libraries: cached in $prefix ($(tr '\n' ' ' < "$prefix/.complete"))"
else
  mkdir -p "$prefix" "$cache/logs"
  # Two libraries at a time, the longest first: a configure step runs on
  # one core, and the other library's build takes the rest.
  for p in "${packages[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
    (build_library "$p" > "$cache/logs/$p.log" 2>&1) &
  done
  wait || true
  failed=0
  for p in "${packages[@]}"; do
    if [ -f "$prefix/.built-$p" ]; then
      grep -h "built in" "$cache/logs/$p.log" >&2 || true
    else
      echo "error: $p could not be built:" >&2
      cat "$cache/logs/$p.log" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || exit 1
  cat "$cache"/src/*/used > "$prefix/.complete"
  say "libraries: built in $((SECONDS - started)) s"
fi
lib_seconds=$((SECONDS - started))
[ "$step" != libraries ] || exit 0

# --- the game, zelkor-uci and the unit tests --------------------------------
# -O2 as the Linux build has it (GCC 12 warns falsely of overlapping copies
# in std::string at -O3).
# The build turns data files into sources with a program of this machine,
# configured with this machine's libraries, not the cross-built ones.
unset PKG_CONFIG_LIBDIR PKG_CONFIG_PATH
cmake -S . -B build -DZELKOR_WERROR=ON > /dev/null
cmake --build build -j"$jobs" --target zelkor-embed > /dev/null
toolchain="$root/tools/packaging/windows/mingw-w64.cmake"
# CMake reads the toolchain file from where the folder was first configured
# with it: a folder configured with one elsewhere (before the file moved)
# is configured afresh.
fresh=()
if [ -f build-windows/CMakeCache.txt ] &&
   ! grep -qxE "CMAKE_TOOLCHAIN_FILE:[A-Z]*=$toolchain" build-windows/CMakeCache.txt; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DZELKOR_WINDOWS_PREFIX="$prefix" -DZELKOR_HOST_TOOLS="$root/build/tools/content/embed" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$root/build-windows/bin" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DZELKOR_WERROR=ON > /dev/null
cmake --build build-windows -j"$jobs"

# The DLLs a program needs, and those they need in turn, found among the
# cross-built libraries and MinGW's own; Windows' own DLLs are not found
# there and are left out.
runtime_dirs=("$prefix/bin" "/usr/$host/lib" "$(dirname "$($host-g++-posix -print-file-name=libstdc++-6.dll)")")
dlls_of() {
  local -A seen=()
  local queue=("$@") file name dir
  while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"; queue=("${queue[@]:1}")
    for name in $($host-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      [ -z "${seen[${name,,}]:-}" ] || continue
      seen[${name,,}]=1
      for dir in "${runtime_dirs[@]}"; do
        if [ -f "$dir/$name" ]; then echo "$dir/$name"; queue+=("$dir/$name"); break; fi
      done
    done
  done
}
for dll in $(dlls_of build-windows/bin/*.exe | sort -u); do cp -u "$dll" build-windows/bin/; done
say "game and tests: built in $((SECONDS - started - lib_seconds)) s"

# Wine's prefix, made once, before tests start programs side by side.
"$root/tools/packaging/windows/wine-run.sh" wineboot --init > /dev/null 2>&1 || true

# --- the zip ---------------------------------------------------------------
# The project's version, as CMake read it from the project() line.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)"
[[ "$version" =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || { echo "error: no project version in build-windows/CMakeCache.txt" >&2; exit 1; }
for file in LICENSE THIRD-PARTY-NOTICES.txt; do
  [ -f "$file" ] || { echo "error: $file is missing from the repository's root" >&2; exit 1; }
done
stage="build-windows/dist/zelkor-chess"
rm -rf build-windows/dist; mkdir -p "$stage"
cp build-windows/bin/zelkor-chess.exe build-windows/bin/zelkor-uci.exe build-windows/bin/zelkor-review.exe "$stage/"
cp data/zelkor.dat data/zelkor.def data/title_theme.mp3 data/main_theme.mp3 "$stage/"
mkdir -p "$stage/2x"
cp data/2x/zelkor.dat data/2x/zelkor.def "$stage/2x/"
# The openings' names, as they are (the game reads either line end).
mkdir -p "$stage/openings"
cp data/openings/a.tsv data/openings/b.tsv data/openings/c.tsv data/openings/d.tsv data/openings/e.tsv \
  data/openings/SOURCE.md "$stage/openings/"
for dll in $(dlls_of "$stage/zelkor-chess.exe" "$stage/zelkor-uci.exe" "$stage/zelkor-review.exe" | sort -u); do cp "$dll" "$stage/"; done
# What a player needs of them: no symbols for debuggers.
"$host-strip" --strip-unneeded "$stage"/*.exe "$stage"/*.dll
# The texts with Windows' line ends (those that have them already kept so).
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }
sed "s/@VERSION@/$version/g" tools/packaging/windows/README.txt | crlf > "$stage/README.txt"
crlf LICENSE > "$stage/LICENSE.txt"
crlf THIRD-PARTY-NOTICES.txt > "$stage/THIRD-PARTY-NOTICES.txt"
mkdir -p dist
rm -f dist/zelkor-chess-windows-x64.zip
(cd build-windows/dist && cmake -E tar cf "$root/dist/zelkor-chess-windows-x64.zip" --format=zip zelkor-chess)
say "dist/zelkor-chess-windows-x64.zip: $(stat -c %s dist/zelkor-chess-windows-x64.zip) bytes"

# --- the installer ---------------------------------------------------------
# The installer's lists of the folder's files: the File commands, folder by
# folder, and the Delete and RMDir commands that remove those files and
# folders again, the deepest folders first.
lists=build-windows/installer
rm -rf "$lists"; mkdir -p "$lists"
if (cd "$stage" && find . | grep -q -v '^[A-Za-z0-9./_+ -]*$'); then
  echo "error: a file name in $stage that the installer's lists cannot hold:" >&2
  (cd "$stage" && find . | grep -v '^[A-Za-z0-9./_+ -]*$') >&2; exit 1
fi
windows_path() { local path="${1#./}"; echo "${path//\//\\}"; }
while read -r dir; do
  echo "SetOutPath \"\$INSTDIR$([ "$dir" = . ] || echo "\\$(windows_path "$dir")")\""
  (cd "$stage" && find "$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort) | while read -r file; do
    echo "File \"$root/$stage/${file#./}\""
  done
done < <(cd "$stage" && find . -type d | LC_ALL=C sort) > "$lists/files.nsh"
{
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
    echo "Delete \"\$INSTDIR\\$(windows_path "$file")\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
    echo "RMDir \"\$INSTDIR\\$(windows_path "$dir")\""
  done
} > "$lists/unfiles.nsh"
# Windows wants four numbers in a program's version.
numbers="$version"
while [ "$(tr -cd . <<< "$numbers" | wc -c)" -lt 3 ]; do numbers+=.0; done
setup="dist/zelkor-chess-$version-windows-x64-setup.exe"
rm -f "$setup"
makensis -V2 -WX -INPUTCHARSET UTF8 -DVERSION="$version" -DVIVERSION="$numbers" -DSTAGE="$root/$stage" \
  -DFILES="$root/$lists/files.nsh" -DUNFILES="$root/$lists/unfiles.nsh" -DICON="$root/data/zelkor-chess.ico" \
  -DOUTFILE="$root/$setup" tools/packaging/windows/installer.nsi > "$lists/makensis.log" 2>&1 || {
  cat "$lists/makensis.log" >&2; echo "error: makensis failed" >&2; exit 1; }
say "$setup: $(stat -c %s "$setup") bytes; $((SECONDS - started)) s in all"
