#!/usr/bin/env bash
# Builds the Windows release a second time, from a fresh clone of HEAD at
# another path, with another clock, time zone and umask, and compares
# pervedra.exe, pervedra-cli.exe, the archive and the installer byte for byte
# with those of BUILD (a MinGW cross build of this checkout whose target
# 'package' has been built). Fails on any byte that differs.
#   scripts/check-reproducible.sh [BUILD]        (default build/windows)
# With uncommitted changes BUILD holds them and the clone does not: the
# script then says so and builds HEAD twice, in two clones, instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build/windows}")
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
version=$(sed -n 's/^project(pervedra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
artefacts=(app/pervedra.exe app/pervedra-cli.exe "pervedra-$version-win64.zip" "pervedra-$version-setup.exe")

if ! git rev-parse --verify -q HEAD >/dev/null; then
  # An unpacked source archive: its builds carry a fixed time, but there is
  # no commit to clone and build a second time.
  echo "check-reproducible: SKIPPED: $root is not a git checkout with a commit, so there is no commit to build twice" >&2
  exit 0
fi
commit=$(git rev-parse HEAD)
# The builder's SOURCE_DATE_EPOCH, else the commit's time, as the build takes it.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
built_epoch=$(sed -n 's/^set(CPACK_PERVEDRA_SOURCE_DATE_EPOCH "\([0-9]*\)")$/\1/p' "$build/CPackConfig.cmake")
if [ "$built_epoch" != "$epoch" ]; then
  echo "check-reproducible: $build has the time stamp ${built_epoch:-(none)}, not $epoch: building it again"
  cmake --build "$build" -j"$jobs" >/dev/null
  cmake --build "$build" --target package >/dev/null
fi
scratch=$(mktemp -d /tmp/pervedra-rebuild.XXXXXX)

# Builds only what the release needs (no test programs): clone of HEAD in
# FOLDER/src, build in FOLDER/build, the rest of the arguments before cmake
# (faketime, env).
build_release() {
  local folder=$1
  shift
  git clone -q --no-checkout --shared "$root" "$folder/src"
  git -C "$folder/src" checkout -q --detach "$commit"
  "$@" cmake -S "$folder/src" -B "$folder/build" -DCMAKE_TOOLCHAIN_FILE="$folder/src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DPERVEDRA_WERROR=ON -DPERVEDRA_TESTS=OFF >"$folder/configure.log"
  "$@" cmake --build "$folder/build" -j"$jobs" >"$folder/build.log"
  "$@" cmake --build "$folder/build" --target package >"$folder/package.log"
  # Without a certificate the build says once that it does not sign.
  local notes
  notes=$(grep -c "Not signed" "$folder/package.log" || true)
  if [ "$notes" != 1 ]; then
    echo "check-reproducible: the unsigned package step said 'Not signed' $notes times, not once" >&2
    exit 1
  fi
}

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "check-reproducible: the working tree has uncommitted changes, which $build was built with;"
  echo "  comparing two fresh builds of HEAD ($commit) instead"
  build_release "$scratch/first" env
  build=$scratch/first/build
fi

# Another path (deeper, with a space), another clock (three years and a day
# ahead), another time zone, a private umask: none of it may reach the bytes.
second="$scratch/elsewhere/a longer path"
mkdir -p "$second"
umask 077
started=$SECONDS
build_release "$second" env TZ=Pacific/Auckland faketime -f +1096d
echo "second build: $((SECONDS - started)) s"

status=0
for artefact in "${artefacts[@]}"; do
  a=$build/$artefact b=$second/build/$artefact
  if cmp -s "$a" "$b"; then
    echo "same bytes: $artefact ($(stat -c %s "$a") bytes)"
  else
    status=1
    echo "DIFFERENT: $artefact" >&2
    cmp -l "$a" "$b" 2>&1 | head -n 8 >&2 || true
    echo "  differing bytes: $(cmp -l "$a" "$b" 2>/dev/null | wc -l)" >&2
  fi
done
for folder in "$build" "$second/build"; do
  (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || status=1
done
if cmp -s "$build/SHA256SUMS" "$second/build/SHA256SUMS"; then
  echo "same SHA256SUMS:"
  sed 's/^/  /' "$build/SHA256SUMS"
else
  status=1
  echo "DIFFERENT: SHA256SUMS" >&2
fi

if [ $status -ne 0 ]; then
  echo "check-reproducible: the builds differ; the second one stays in $scratch" >&2
  exit 1
fi
rm -rf "$scratch"
echo "check-reproducible: two builds of $commit, at two paths and two clocks, gave the same bytes"
