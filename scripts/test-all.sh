#!/usr/bin/env bash
# Every test, from a fresh Debian machine: installs what is needed, then
#   1. the native build with warnings as errors, and its unit tests;
#   2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      and the tests of the helper threads (the output file's writer, the bank
#      check beside the blocks) and of reports from two threads with ThreadSanitizer;
#   3. the Windows cross build (MinGW-w64), its release packages and their
#      checksums, and its tests under Wine with Xvfb (the signed release too);
#   4. a second build of the release from a clone of HEAD at another path with
#      another clock, compared byte for byte with the first;
#   5. a short bounded run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# The checkout may belong to another user than the one who runs the tests
# (root, in CI): git refuses such a repository unless told it is safe, and
# the release build takes its time stamp from the last commit.
export GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0="$root"
jobs=$(nproc)

scripts/install-deps.sh

echo "== native build and tests"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPERVEDRA_WERROR=ON -DPERVEDRA_BENCH=ON
cmake --build build/native -j"$jobs"
ctest --test-dir build/native --output-on-failure -j"$jobs"

echo "== sanitizer build and tests"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DPERVEDRA_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

echo "== thread sanitizer: the background writer, the check beside the blocks, the conversions that use them, and reports from two threads"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DPERVEDRA_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer"
cmake --build build/tsan -j"$jobs" --target background_output_file_test convert_tests errors_test
# Without address randomisation: clang 14's ThreadSanitizer cannot map its
# shadow memory on kernels that randomise with more bits than it knows.
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R build/tsan/tests/files/background_output_file_test
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R build/tsan/tests/convert/convert_tests
TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R build/tsan/tests/errors/errors_test --gtest_filter='Handler.*'

echo "== Windows cross build and tests under Wine"
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DPERVEDRA_WERROR=ON
cmake --build build/windows -j"$jobs"
cmake --build build/windows --target package
if [ -f build/windows/CTestTestfile.cmake ]; then
  scripts/with-xvfb.sh ctest --test-dir build/windows --output-on-failure
fi
(cd build/windows && sha256sum -c SHA256SUMS)

echo "== reproducible release: a second build elsewhere, another clock, the same bytes"
scripts/check-reproducible.sh build/windows

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing (short)"
  scripts/fuzz.sh 30
fi
echo "== all tests passed"
