#!/usr/bin/env bash
# The include floors of src/: frame, board, modern, eval, search, book, then shell and harness on top.
# A folder includes only folders on lower floors (the two on top may include each other); every
# include that reaches up is listed, and any makes the check fail.
#   tests/include_floors.sh SOURCE_DIR
set -u
src="${1:-.}/src"
floor() {
  case $1 in
    frame) echo 0 ;; board) echo 1 ;; modern) echo 2 ;; eval) echo 3 ;; search) echo 4 ;; book) echo 5 ;;
    shell | harness) echo 6 ;;
    *) echo -1 ;;
  esac
}
top=6
bad=0
for dir in "$src"/*/; do
  from=$(basename "$dir")
  from_floor=$(floor "$from")
  if [ "$from_floor" -lt 0 ]; then
    echo "src/$from stands on no floor: give it one here"
    bad=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    to=$(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)/.*|\1|p' <<<"${rest#*:}")
    [ -n "$to" ] && [ "$to" != "$from" ] || continue
    to_floor=$(floor "$to")
    if [ "$to_floor" -lt 0 ] || [ "$to_floor" -gt "$from_floor" ] ||
       { [ "$to_floor" -eq "$from_floor" ] && [ "$from_floor" -lt "$top" ]; }; then
      echo "${file#"$src"/}:$line: $from includes $to, which is not below it"
      bad=1
    fi
  done < <(grep -rn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir")
done
[ "$bad" = 0 ] && echo "every include of src/ reaches down"
exit "$bad"
