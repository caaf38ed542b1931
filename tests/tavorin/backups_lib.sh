# Shared by the backup tests: a Tavorin session that saves T.SEN three
# times (Save As, then Save over it twice), and the bytes each save leaves,
# made by headless runs of the session cut short after that save.
# Sourced after setting: program, drevin (paths), tmp (a scratch folder),
# and a fail function.

# The session, one step a line: script steps for a headless run.
session_steps() {
  local upto="$1"  # how many saves
  echo "key a"                                                    # ends the title screen
  echo "key Esc Down Down Down Down Down Down Down Down Enter"     # Fill pit
  echo "key Esc Down Down Down Enter"                             # Save As
  echo "text T"
  echo "key Enter"
  if [ "$upto" -ge 2 ]; then
    echo "key Esc Down Down Down Down Down Down Down Enter"       # Clear pit
    echo "key Esc Down Down Enter"                                # Save
  fi
  if [ "$upto" -ge 3 ]; then
    echo "key Space"                                              # one block
    echo "key Esc Down Down Enter"                                # Save
  fi
  echo "key F10"
}

# expect_after N: $tmp/expected/N holds what T.SEN holds after the Nth save.
expect_after() {
  local n="$1" dir="$tmp/expect$1"
  mkdir -p "$tmp/expected"
  "$drevin" init "$dir" >/dev/null || fail "drevin init"
  session_steps "$n" >"$tmp/steps$n.txt"
  (cd "$dir" && "$program" --headless --script "$tmp/steps$n.txt" >/dev/null 2>&1) || fail "the run of $n saves failed"
  cp "$dir/T.sen" "$tmp/expected/$n" || fail "the run of $n saves wrote no T.sen"
}

make_expected_files() {
  expect_after 1
  expect_after 2
  expect_after 3
  cmp -s "$tmp/expected/1" "$tmp/expected/2" && fail "the second save changed nothing"
  cmp -s "$tmp/expected/2" "$tmp/expected/3" && fail "the third save changed nothing"
}

# restore_each FOLDER [--backups DIR]: the two saves over T.SEN kept the
# first two versions; each comes back byte for byte, and so does the third.
restore_each() {
  local dir="$1"
  shift
  "$drevin" backups "$dir/T.SEN" "$@" >"$tmp/list.out" || fail "drevin backups"
  grep -q '^  version 2 ' "$tmp/list.out" && grep -q '^  version 1 ' "$tmp/list.out" &&
    ! grep -q '^  version 3 ' "$tmp/list.out" || fail "not the two versions: $(cat "$tmp/list.out")"
  for n in 1 2 3; do
    "$drevin" restore "$dir/T.SEN" --version "$n" "$@" >"$tmp/restore.out" 2>&1 ||
      fail "drevin restore --version $n: $(cat "$tmp/restore.out")"
    cmp "$dir/T.sen" "$tmp/expected/$n" || fail "version $n is not what the save $n left"
  done
  [ "$(find "$dir" -maxdepth 1 -type f | wc -l)" = 4 ] || fail "the restores left files in the game folder: $(ls -A "$dir")"
}
