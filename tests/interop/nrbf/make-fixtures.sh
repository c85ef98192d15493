#!/bin/sh
# Builds the C# peer and writes the object stream fixtures of tests/data/nrbf with Mono's BinaryFormatter.
# Usage: tests/interop/nrbf/make-fixtures.sh [OUTPUT_DIR]   (default: tests/data/nrbf)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../data/nrbf}
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
"$here/build-peer.sh" "$build"
mkdir -p "$out"
mono "$build/NrbfPeer.exe" write-fixtures "$out"
ls -l "$out"/*.nrbf
