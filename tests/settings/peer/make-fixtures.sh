#!/bin/sh
# Writes the settings fixtures of tests/data/settings with Mono's BinaryFormatter.
# Usage: tests/settings/peer/make-fixtures.sh [OUTPUT_DIR]   (default: tests/data/settings)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../data/settings}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
"$here/build-peer.sh" "$build"
mkdir -p "$out"
mono "$build/Tarvisk.exe" write-fixtures "$out"
ls -l "$out"/*.dat
