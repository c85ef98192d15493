#!/bin/sh
# Compiles the C# settings peer into DIR/Tarvisk.exe (the assembly name is our record library's).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
records=$here/../../interop/records
mcs -nologo -out:"$1/Tarvisk.exe" "$here/SettingsPeer.cs" "$records/SettingsRecords.cs" "$records/LegacySettingsRecords.cs"
