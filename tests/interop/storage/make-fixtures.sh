#!/bin/sh
# Writes the work store fixtures of tests/data/storage with Mono's BinaryFormatter, and a damaged
# work file cut from the sample work.
# Usage: tests/interop/storage/make-fixtures.sh [OUTPUT_DIR]   (default: tests/data/storage)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../data/storage}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
"$here/build-peer.sh" "$build"
mkdir -p "$out"
mono "$build/Tarvisk.exe" write-fixtures "$out"
head -c 300 "$out/work.twd" > "$out/damaged.twd"
ls -l "$out"
