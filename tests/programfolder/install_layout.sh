#!/usr/bin/env bash
# The program folder as cmake --install lays it out from the shipped 32-bit
# tree: each program beside the card library it loads from its own folder,
# SYSTEM/ERLOGS, InstallFiles and DriverTools, nothing of the test bench, and
# every program and library a 32-bit x86 (PE32) image; InstallFiles holds
# our four plug-ins (as the win64 tree built them) and our four plug-in batch
# files, and none of the vendor's files.
# Arguments: the win32 build tree, the win64 bin folder, a scratch folder.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pe_image.sh"
tree=$1
plugins=$2
folder=$3
fail() { echo "$*"; exit 1; }
[ -f "$tree/CMakeCache.txt" ] || fail "no win32 tree at $tree: build both trees (tools/build.sh)"
rm -rf "$folder"
cmake --install "$tree" --prefix "$folder" >/dev/null
ls "$folder" "$folder/InstallFiles"

# Program and the card library it loads (none for the other three).
for pair in Tq31P.exe:TQ31DLL.dll Tq26P.exe:TQ27DLL.dll Sondrik.exe: Feldrun.exe: Lorvane.exe:; do
  program=${pair%%:*}
  library=${pair#*:}
  [ -f "$folder/$program" ] || fail "$program is missing"
  [ -z "$library" ] || [ -f "$folder/$library" ] || fail "$library is missing beside $program"
done
for sub in SYSTEM/ERLOGS InstallFiles DriverTools; do
  [ -d "$folder/$sub" ] || fail "folder $sub is missing"
done
# Nothing else: no simulated bus, no import library, no test program.
top=$(cd "$folder" && LC_ALL=C ls | tr '\n' ' ')
[ "$top" = "DriverTools Feldrun.exe InstallFiles Lorvane.exe SYSTEM Sondrik.exe TQ27DLL.dll TQ31DLL.dll Tq26P.exe Tq31P.exe " ] ||
  fail "the program folder holds: $top"
for image in "$folder"/*.exe "$folder"/*.dll; do
  pe32_i386 "$image" || fail "$(basename "$image") is not a 32-bit x86 (PE32, i386) image"
done

for name in TQ38V1 TQ38V2 TQ58V1 TQ58V2; do
  cmp "$plugins/$name.sys" "$folder/InstallFiles/$name.sys"
done
for name in Tq38P1 Tq38P2 Tq58P1 Tq58P2; do
  grep -q "sc.exe" "$folder/InstallFiles/${name}_KpLoad.Bat"
done
for vendor in windrvr6.sys WinDriverLoad.Bat QuorvaneLoadCards.Bat; do
  [ ! -e "$folder/InstallFiles/$vendor" ] || fail "$vendor must not be shipped"
done
[ "$(ls "$folder/InstallFiles" | wc -l)" -eq 8 ] || fail "InstallFiles holds more than our eight files"
echo "every program with its card library, all PE32 images; InstallFiles holds the four plug-ins and their four batch files"
