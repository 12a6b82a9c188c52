#!/usr/bin/env bash
# The shipped 32-bit images checked without running them, so that a machine
# that runs no 32-bit code checks them too: each card library exports
# exactly the ordinals and undecorated names of its list (LIBRARY.exports
# beside this script) and nothing unnamed; every program and library of the
# installed program folder imports only Windows system libraries or files
# that the folder holds.
# Arguments: objdump, the win32 build tree, a scratch folder.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/pe_image.sh"
objdump=$1
tree=$2
folder=$3
[ -f "$tree/CMakeCache.txt" ] || { echo "no win32 tree at $tree: build both trees (tools/build.sh)"; exit 1; }
rm -rf "$folder"
cmake --install "$tree" --prefix "$folder" >/dev/null
status=0

for library in TQ27DLL TQ31DLL; do
  if ! diff -u --label "$library.exports" --label "$library.dll" <(grep -v '^#' "$here/$library.exports") <(pe_exports "$folder/$library.dll") >"$folder/$library.diff"; then
    echo "$library.dll does not export exactly its list (- expected, + found):"
    cat "$folder/$library.diff"
    status=1
  fi
done

# Libraries of Windows itself, which every PC has in its system folder.
system_libraries=(advapi32.dll comctl32.dll comdlg32.dll gdi32.dll iphlpapi.dll kernel32.dll msvcrt.dll
                  ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll winmm.dll ws2_32.dll)
known=" ${system_libraries[*]} $(cd "$folder" && ls | tr 'A-Z\n' 'a-z ')"
images=0
for image in "$folder"/*.exe "$folder"/*.dll; do
  images=$((images + 1))
  while read -r import; do
    [ "$import" = delay-loaded ] && { echo "$(basename "$image") has delay-loaded imports, which this check cannot read"; status=1; continue; }
    lower=$(tr 'A-Z' 'a-z' <<<"$import")
    case "$known" in
      *" $lower "*) ;;
      *) echo "$(basename "$image") imports $import, which is neither a Windows library nor in the program folder"; status=1 ;;
    esac
  done < <(pe_imports "$image")
done
[ "$images" -eq 7 ] || { echo "expected 7 programs and libraries, found $images"; status=1; }
[ $status -ne 0 ] || echo "both card libraries export exactly their lists; the $images images import only Windows libraries"
exit $status
