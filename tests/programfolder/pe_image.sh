# Sourced by the program-folder checks: what a Windows image says of itself,
# read from its headers and tables without running it. pe_exports and
# pe_imports need $objdump (any MinGW-w64 objdump reads 32-bit images).

# Whether the file is a 32-bit x86 image: MZ and PE signatures, machine i386
# (0x014c) and the PE32 optional header (magic 0x010b).
pe32_i386() {
  local file=$1 pe
  [ "$(od -An -tx1 -N2 "$file" | tr -d ' ')" = 4d5a ] || return 1
  pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
  [ "$(od -An -tx1 -j"$pe" -N4 "$file" | tr -d ' ')" = 50450000 ] &&
    [ "$(od -An -tx1 -j$((pe + 4)) -N2 "$file" | tr -d ' ')" = 4c01 ] &&
    [ "$(od -An -tx1 -j$((pe + 24)) -N2 "$file" | tr -d ' ')" = 0b01 ]
}

# The named exports as "ordinal name" lines in ordinal order, then a line
# "unnamed N" when N exported addresses have no name.
pe_exports() {
  local dump base names named addresses
  dump=$("$objdump" -p "$1")
  base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\)$/\1/p' <<<"$dump")
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' <<<"$dump")
  named=0
  if [ -n "$names" ]; then
    named=$(wc -l <<<"$names")
    while read -r index name; do echo "$((index + ${base:-0})) $name"; done <<<"$names" | sort -n
  fi
  addresses=$(sed -n '/^Export Address Table -- /,/^$/p' <<<"$dump" | grep -c '+base\[' || true)
  [ "$addresses" -eq "$named" ] || echo "unnamed $((addresses - named))"
}

# The libraries the image imports, one name a line; a line "delay-loaded"
# when it has delay-loaded imports, whose names objdump does not list.
pe_imports() {
  local dump
  dump=$("$objdump" -p "$1")
  sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump"
  grep -Eq '^Entry d 0+ 0+ Delay Import Directory' <<<"$dump" || echo "delay-loaded"
}
