#!/bin/sh
# Compiles the C# peer into DIR: PeerPlatform.dll, PeerLegacyRecords.dll, NrbfPeer.exe.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mcs -nologo -target:library -out:"$dir/PeerPlatform.dll" "$here/PeerPlatform.cs"
mcs -nologo -target:library -r:"$dir/PeerPlatform.dll" -out:"$dir/PeerLegacyRecords.dll" "$here/PeerLegacyRecords.cs"
mcs -nologo -r:"$dir/PeerPlatform.dll" -r:"$dir/PeerLegacyRecords.dll" -out:"$dir/NrbfPeer.exe" "$here/NrbfPeer.cs"
