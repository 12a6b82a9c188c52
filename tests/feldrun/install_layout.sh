#!/usr/bin/env bash
# The program folder as cmake --install lays it out from the shipped 32-bit
# tree: InstallFiles holds our four plug-ins (as the win64 tree built them)
# and our four plug-in batch files, and none of the vendor's files.
# Arguments: the win32 build tree, the win64 bin folder, a scratch folder.
set -euo pipefail
tree=$1
plugins=$2
folder=$3
[ -f "$tree/CMakeCache.txt" ] || { echo "no win32 tree at $tree: build both trees (tools/build.sh)"; exit 1; }
rm -rf "$folder"
cmake --install "$tree" --prefix "$folder" >/dev/null
ls "$folder/InstallFiles"
for name in TQ38V1 TQ38V2 TQ58V1 TQ58V2; do
  cmp "$plugins/$name.sys" "$folder/InstallFiles/$name.sys"
done
for name in Tq38P1 Tq38P2 Tq58P1 Tq58P2; do
  grep -q "sc.exe" "$folder/InstallFiles/${name}_KpLoad.Bat"
done
for vendor in windrvr6.sys WinDriverLoad.Bat QuorvaneLoadCards.Bat; do
  [ ! -e "$folder/InstallFiles/$vendor" ] || { echo "$vendor must not be shipped"; exit 1; }
done
[ "$(ls "$folder/InstallFiles" | wc -l)" -eq 8 ] || { echo "InstallFiles holds more than our eight files"; exit 1; }
for program in Feldrun.exe Sondrik.exe Lorvane.exe; do [ -f "$folder/$program" ]; done
echo "InstallFiles holds the four plug-ins and their four batch files"
