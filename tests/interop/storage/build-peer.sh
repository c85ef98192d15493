#!/bin/sh
# Compiles the C# work peer into DIR/Tarvisk.exe (the assembly name is our record library's).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
records=$here/../records
mcs -nologo -out:"$1/Tarvisk.exe" "$here/WorkPeer.cs" "$records/WorkRecords.cs" "$records/LegacyWorkDetails.cs"
