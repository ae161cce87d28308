#!/bin/sh
# Configures and builds the project with BUILD_TESTING off in a fresh tree, with the test and
# benchmark packages made unavailable to CMake: a configure that asks for one of them fails, and
# so does one that looks for a test tool (its cache entry would show it).
#
# usage: build_without_tests.sh SOURCE_DIR
set -eu
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

cmake -S "$source_dir" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log"
    echo "FAIL: the configure without tests needs a test package" >&2
    exit 1
}
if grep -v '^CMAKE_DISABLE_FIND_PACKAGE_' "$build/CMakeCache.txt" |
    grep -iE '^[^#/]*(xvfb|xdotool|gtest|benchmark|python|Qt6Test)[^=]*='; then
    echo "FAIL: the configure without tests looked for a test tool (above)" >&2
    exit 1
fi

cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || {
    tail -50 "$build/build.log"
    echo "FAIL: the build without tests failed" >&2
    exit 1
}
for program in contamination contamination-run; do
    env -u DISPLAY -u WAYLAND_DISPLAY "$build/bin/$program" --version >/dev/null
done
built=$(ls "$build/bin")
if [ "$built" != "$(printf 'contamination\ncontamination-run')" ]; then
    echo "FAIL: the build without tests made more than the two programs:" $built >&2
    exit 1
fi
echo "built without tests: $built"
