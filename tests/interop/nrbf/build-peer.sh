#!/bin/sh
# Compiles the C# peer into DIR: PeerPlatform.dll, PeerLegacyRecords.dll, NrbfPeer.exe. The library
# names are in the stream, so each record stays in the one it is built into here.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
records=$here/../records
dir=$1
mcs -nologo -target:library -out:"$dir/PeerPlatform.dll" "$here/PeerPlatform.cs"
mcs -nologo -target:library -r:"$dir/PeerPlatform.dll" -out:"$dir/PeerLegacyRecords.dll" "$here/PeerLegacyRecords.cs" \
    "$records/LegacyWorkDetails.cs" "$records/LegacySettingsRecords.cs"
mcs -nologo -r:"$dir/PeerPlatform.dll" -r:"$dir/PeerLegacyRecords.dll" -out:"$dir/NrbfPeer.exe" "$here/NrbfPeer.cs" \
    "$records/WorkRecords.cs" "$records/SettingsRecords.cs"
