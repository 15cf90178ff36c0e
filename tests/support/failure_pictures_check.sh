#!/bin/sh
# failure_pictures_check.sh PROGRAM: a passing test leaves nothing in its
# TMPDIR; a failing one exits 1, names the folder of its pictures, and the
# picture is there as a 4 x 3 PNG.
set -u
program=$1
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
if ! out=$(TMPDIR=$tmp "$program" --gtest_filter=FailurePicturesCheck.Passes 2>&1); then
  echo "$out"; exit 1
fi
if [ -n "$(ls -A "$tmp")" ]; then echo "a passing test left: $(ls -A "$tmp")"; exit 1; fi
out=$(TMPDIR=$tmp "$program" --gtest_filter=FailurePicturesCheck.Fails 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "$out"; echo "the failing test exited $status"; exit 1; }
folder=$(printf '%s\n' "$out" | sed -n 's/^pictures of the failed test: //p')
case $folder in "$tmp"/qz-failure-pictures-check-*) ;; *) echo "$out"; echo "no folder named"; exit 1;; esac
# The PNG signature, then the IHDR's width and height.
[ "$(od -An -tx1 -N8 "$folder/red.png" | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "no PNG in $folder"; exit 1; }
[ "$(od -An -tx1 -j16 -N8 "$folder/red.png" | tr -d ' \n')" = 0000000400000003 ] || { echo "not the 4 x 3 picture"; exit 1; }
