#!/bin/sh
# shellcheck disable=SC2034 # the checks are texts that eval reads
# test-lstchk-replace.sh LSTCHK SOURCE-DIR: runs contrib/lstchk-replace on
# copies of the demo board. A run that ends with status 0 puts the new
# listing in the old one's place with its mode and keeps the old one; any
# other status leaves the listing and everything beside it as it was.
set -eu
LSTCHK=$1
export LSTCHK
source_dir=$2
replace=$source_dir/contrib/lstchk-replace
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {
  if ! eval "$2"; then
    echo "FAILED: $1: $2" >&2
    failures=$((failures + 1))
  fi
}

board() {
  rm -rf "$work/board"
  cp -R "$source_dir/demo" "$work/board"
  chmod 640 "$work/board/master.fms"
  cp -p "$work/board/master.fms" "$work/before.fms"
}

# A whole run: the listing is the new one, mode kept, the old one beside it.
board
status=0
(cd "$work/board" && sh "$replace" master.fms NEWFILES.LST) >"$work/out" 2>&1 || status=$?
check "whole run" '[ $status -eq 0 ]'
check "whole run" 'cmp -s "$work/before.fms" "$work/board/master.fms.old"'
check "whole run" '! grep -q UNPACK.ZIP "$work/board/master.fms"'
check "whole run" 'grep -q UNPACK.ZIP "$work/board/NOTFOUND.TXT"'
check "whole run" 'grep -q DISKFIX.ZIP "$work/board/master.fms"'
check "whole run" '[ "$(stat -c %a "$work/board/master.fms")" = 640 ]'
check "whole run" '[ ! -e "$work/board/NEWFILES.LST" ]'

# Runs that must not replace anything, with the status each must give.
# An empty line in the middle stops the check (a WARNING, status 1).
cut_listing() { sed -i '20s/^/\r\n/' "$work/board/master.fms"; }
for case in "1 cut_listing master.fms NEWFILES.LST" "2 : gone.fms NEWFILES.LST" \
  "2 : master.fms master.fms" "2 : master.fms"; do
  set -- $case
  want=$1 prepare=$2
  shift 2
  board
  $prepare
  cp -p "$work/board/master.fms" "$work/before.fms"
  status=0
  (cd "$work/board" && sh "$replace" "$@") >"$work/out" 2>&1 || status=$?
  check "$case" '[ $status -eq $want ]'
  check "$case" 'cmp -s "$work/before.fms" "$work/board/master.fms"'
  check "$case" '[ ! -e "$work/board/master.fms.old" ]'
  check "$case" 'grep -q "left as it is\|usage\|no such listing" "$work/out"'
done

[ $failures -eq 0 ] || { cat "$work/out" >&2; exit 1; }
