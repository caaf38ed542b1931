#!/usr/bin/env bash
# Lost work back with drevin sessions resume. Sessions in a real window,
# driven by xdotool, change a file that was in the folder when they began
# (its old bytes go to the backups), write a new one, leave unsaved work and
# then end: by F10 (Tavorin), by Quit, or killed (a journal without its
# end). For each, resume builds the folder as it was when the session began
# (no more, no less), and its headless replay stops just before the last
# step: the same screen as the session's own replay cut there, and the same
# files as the session left. Then resume in the window replays the session
# at once and shows that screen pixel for pixel; killed, it is a session of
# its own that the next resume takes, by its id, while the first stays
# known by its id. Last the program is the person's, whose save holds the
# unsaved work, and drevin put takes it into the game folder.
#   window_resume.sh tavorin|kolvane PROGRAM DREVIN   (inside xvfb-run; 77 = skipped)
set -uo pipefail
which="$1"
program="$(realpath "$2")"
drevin="$(realpath "$3")"
name="${which^}"
source "$(dirname "$0")/../common/window_lib.sh"  # tmp, XDG_STATE_HOME in it, fail
# resume finds the program in drevin's own build tree, not on PATH.
export PATH=/usr/bin:/bin

# The folder every session starts from: our support files and a file of the
# program's own kind made by a headless run.
make_start() {
  "$drevin" init "$tmp/start" >/dev/null || fail "drevin init"
  if [ "$which" = tavorin ]; then
    printf '%s\n' "key a" "key Esc Down Down Down Down Down Down Down Down Enter" \
      "key Esc Down Down Down Enter" "text T" "key Enter" "key F10" >"$tmp/make.txt"
    (cd "$tmp/start" && "$program" --headless --script "$tmp/make.txt" >/dev/null 2>&1) || fail "no T.sen made"
  else
    cp "$tmp/start/DREVIN.PAL" "$tmp/start/P1.PAL"
  fi
}

# The session's work: Tavorin opens T.sen, changes it, saves it, saves it as
# U.sen and changes it again; Kolvane greys the palette, saves DREVIN.PAL,
# saves it as P2 and moves a slider.
do_work() {
  if [ "$which" = tavorin ]; then
    then_wait 0 0 320 24 type_keys a                               # the title ends
    then_wait 264 24 56 160 type_keys Escape                       # the menu
    then_wait 100 10 120 120 type_keys Return                      # Open: the chooser
    then_wait 70 0 61 9 type_keys Return                           # T.sen is open
    then_wait 143 28 110 147 type_keys space                       # a block
    then_wait 264 24 56 160 type_keys Escape
    then_wait 264 24 56 160 type_keys Down Down Return             # Save
    wait_until "T.sen saved" bash -c "! cmp -s '$tmp/start/T.sen' '$tmp/live/T.sen'"
    then_wait 264 24 56 160 type_keys Escape
    then_wait 40 95 211 46 type_keys Down Down Down Return         # Save As
    then_wait 70 0 61 9 type_keys U Return
    wait_until "U.sen saved" test -f "$tmp/live/U.sen"
    then_wait 143 28 110 147 type_keys Right Right space           # unsaved
  else
    point_at 20 190
    type_keys space
    wait_for_log '"DREVIN.PAL"'
    menu_command 65                                                # MakeGry
    menu_command 25                                                # Save
    wait_until "DREVIN.PAL saved" bash -c "! cmp -s '$tmp/start/DREVIN.PAL' '$tmp/live/DREVIN.PAL'"
    point_at 300 35                                                # Save As
    then_wait "${kMenuColumn[@]}" click_button 3
    then_wait 40 100 211 41 click_button 3                         # the name entry
    type_keys P 2 Return
    wait_until "P2.PAL saved" test -f "$tmp/live/P2.PAL"
    point_at 120 18
    then_wait 0 0 320 200 click_button 1                           # unsaved: a slider up
  fi
}

# end_session f10|quit|kill
end_session() {
  case "$1" in
    f10) type_keys F10 ;;
    quit) if [ "$which" = tavorin ]; then
            then_wait 264 24 56 160 type_keys Escape
            type_keys Up Return
          else
            menu_command 145 quit
          fi ;;
    kill) local child
          # The journal has the slider's release before the kill comes.
          released() { grep '^mouse ' "$(ls -t "$XDG_STATE_HOME"/drevin/sessions/*.txt | head -n 1)" |
                         tail -n 1 | grep -q ' none$'; }
          [ "$which" = kolvane ] && wait_until "the release in the journal" released
          child="$(pgrep -P "$pid")"
          [ -n "$child" ] || fail "no $name under timeout"
          kill -9 "$child" ;;
  esac
  for _ in $(seq 1 400); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "$name did not end ($1)"
  { wait "$pid"; } 2>/dev/null
  pid=""
}

# The line of the journal where the session's last step begins, found here
# by what that step is.
last_step_line() {
  local pattern
  case "$1" in
    f10) pattern='^press F10$' ;;
    quit) [ "$which" = tavorin ] && pattern='^press Enter$' || pattern='^mouse [0-9]+ [0-9]+ right$' ;;
    kill) [ "$which" = tavorin ] && pattern='^press Space$' || pattern='^mouse [0-9]+ [0-9]+ left$' ;;
  esac
  grep -nE "$pattern" "$2" | tail -n 1 | cut -d: -f1
}

# Everything but the cut journal resume leaves in its folder.
same_files() { diff -r -x .drevin-resume.txt "$1" "$2" >"$tmp/diff.out" || fail "$3: $(cat "$tmp/diff.out")"; }

make_start
endings=(quit kill)
[ "$which" = tavorin ] && endings=(f10 quit kill)
for ending in "${endings[@]}"; do
  rm -rf "$tmp/live" "$tmp"/live.resumed-* "$tmp/again"* "$tmp/cut" "$tmp/state/drevin/backups"
  cp -a "$tmp/start" "$tmp/live"
  start_in_window "$tmp/live"
  do_work
  end_session "$ending"
  journal="$("$drevin" sessions --json | grep -m1 -o '"journal": "[^"]*"' | cut -d'"' -f4)"
  id="$("$drevin" sessions --json | grep -m1 -o '"id": "[a-z]*"' | cut -d'"' -f4)"
  [ -f "$journal" ] || fail "no journal"
  [ -n "$id" ] || fail "no session id"
  if [ "$ending" = kill ]; then
    grep -q '^# ended' "$journal" && fail "a killed session's journal has an end"
  else
    grep -q '^# ended: exit 0' "$journal" || fail "the $ending session's journal has no end"
  fi

  # What the session had just before its last step: the journal replayed
  # in a copy of the starting folder, a dump taken where that step begins.
  cut_at="$(last_step_line "$ending" "$journal")"
  [ -n "$cut_at" ] || fail "no last step in the journal: $(tail -n 20 "$journal")"
  { head -n $(( cut_at - 1 )) "$journal"; echo "dump $tmp/expected.dump"; } >"$tmp/reference.txt"
  cp -a "$tmp/start" "$tmp/cut"
  (cd "$tmp/cut" && "$program" --headless --script "$tmp/reference.txt" >/dev/null 2>"$tmp/ref.err")
  [ -s "$tmp/expected.dump" ] || fail "the reference replay wrote no dump"

  # The folder as the session began, beside the game folder by default, and
  # never over a folder already there.
  "$drevin" sessions resume 1 --no-start >"$tmp/nostart.out" 2>&1 || fail "resume --no-start ($ending)"
  same_files "$tmp/start" "$tmp/live.resumed-$id" "the rebuilt folder is not the starting one ($ending)"
  grep -q "1 from the backups" "$tmp/nostart.out" || fail "no file from the backups: $(cat "$tmp/nostart.out")"
  grep -q "&& $program --script .drevin-resume.txt --fast-replay" "$tmp/nostart.out" ||
    fail "the command to start it names no program of the build: $(cat "$tmp/nostart.out")"
  "$drevin" sessions resume "$id" --no-start >/dev/null 2>&1 || fail "resume again"
  [ -d "$tmp/live.resumed-$id-2" ] || fail "the second resume did not take a name of its own"
  "$drevin" sessions resume 1 "$tmp/live.resumed-$id" --no-start >"$tmp/over.out" 2>&1 &&
    fail "resume built over a folder already there"

  # Replayed headless to before the last step: the same screen, and the
  # files the session left.
  status=0
  timeout 60 "$drevin" sessions resume 1 "$tmp/again" --headless --dump "$tmp/resumed.dump" >"$tmp/resume.out" \
    2>"$tmp/resume.err" || status=$?
  [ "$status" = 3 ] || fail "the headless resume ended with status $status, not 3 ($ending)"
  cmp -s "$tmp/expected.dump" "$tmp/resumed.dump" || fail "the replayed screen is not the session's ($ending)"
  same_files "$tmp/live" "$tmp/again" "the replay left other files than the session ($ending)"
done

# start_resume FOLDER [WORDS...]: drevin sessions resume in the window into
# FOLDER; sets pid, window, WIDTH and HEIGHT once its window shows.
start_resume() {
  local folder="$1"
  shift
  (SDL_AUDIODRIVER=dummy exec timeout 80 "$drevin" sessions resume "$@" "$folder" \
     --log "$live_log" >"$tmp/window.out" 2>"$tmp/window.err") &
  pid=$!
  window=""
  for _ in $(seq 1 60); do
    window="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the resumed $name ended before its window showed"
    sleep 0.5
  done
  [ -n "$window" ] || fail "no resumed $name window"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# The killed session in the window, replayed at once to before its last
# step: the window shows the screen the headless replay cut there dumped
# (Kolvane's pointer, the window's own, left out: it stays where the replay
# left it, as the person's pointer is kept outside the window).
xdotool mousemove 0 0
start_resume "$tmp/wcut" "$id"
wait_until "the replay's end" grep -q "the script is replayed; carry on" "$tmp/window.err"
pointer=(0 0 0 0)
if [ "$which" = kolvane ]; then
  read -r column row _ < <(grep '^mouse ' "$tmp/wcut/.drevin-resume.txt" | tail -n 1 | cut -d' ' -f2-)
  pointer=($(( column / 2 )) "$row" 12 17)
fi
shows_the_cut() { "$x_window" shows "$window" "$tmp/expected.dump" "${pointer[@]}" >"$tmp/shows.out"; }
wait_until "the window to show the screen before the last step (shows.out: the pixels that differ)" shows_the_cut
"$drevin" sessions --json >"$tmp/sessions.json"
failed_id="$(grep -m1 -o '"id": "[a-z]*"' "$tmp/sessions.json" | cut -d'"' -f4)"
[ "$failed_id" != "$id" ] || fail "the resume's own window is no session of its own"
grep -q "\"id\": \"$id\".*\"resumed\": true" "$tmp/sessions.json" || fail "the session is not marked resumed"

# That try killed too: it is a session cut off of its own, and resume with
# no number takes it (every new session is number 1; the ids stay).
child="$(pgrep -P "$pid")"
[ -n "$child" ] || fail "no resumed $name under timeout"
kill -9 "$child"
{ wait "$pid"; } 2>/dev/null
pid=""
"$drevin" sessions resume --no-start >"$tmp/failed.out" 2>&1 || fail "resume of the failed try"
grep -q "resuming session $failed_id (number 1," "$tmp/failed.out" || fail "resume took another session: $(cat "$tmp/failed.out")"
failed_steps="$(grep -o 'of [0-9]*,' "$tmp/failed.out" | grep -o '[0-9]*')"
timeout 60 "$drevin" sessions resume "$failed_id" "$tmp/failed" --until $(( failed_steps + 1 )) --headless \
  >/dev/null 2>"$tmp/failed.err"
same_files "$tmp/live" "$tmp/failed" "the failed try's replay left other files than the session"

# In the window: the killed session replays whole (--until all its steps
# and one), and the person carries on and saves what it did.
steps="$(grep -o 'of [0-9]*,' "$tmp/resume.out" | grep -o '[0-9]*')"
[ -n "$steps" ] || fail "resume did not say how many steps: $(cat "$tmp/resume.out")"
all=$(( steps + 1 ))
timeout 60 "$drevin" sessions resume "$id" "$tmp/logref" --until "$all" --headless >/dev/null 2>&1
same_files "$tmp/live" "$tmp/logref" "the whole replay left other files than the session"
if [ "$which" = tavorin ]; then
  person=("key Esc Down Down Enter")                  # Save, over U.sen
  saved=U.sen
else
  person=("click right 300 25" "click right 300 25")  # the menu, then Save, over P2.PAL
  saved=P2.PAL
fi
{ cat "$tmp/logref/.drevin-resume.txt"; printf '%s\n' "${person[@]}"; } >"$tmp/person.txt"
cp -a "$tmp/start" "$tmp/expect-person"
(cd "$tmp/expect-person" && "$program" --headless --script "$tmp/person.txt" >/dev/null 2>&1)
cmp -s "$tmp/expect-person/$saved" "$tmp/live/$saved" && fail "the person's save would change nothing"
start_resume "$tmp/window" "$id" --until "$all"
wait_until "the replay's end" grep -q "the script is replayed; carry on" "$tmp/window.err"
if [ "$which" = tavorin ]; then
  type_keys Escape Down Down Return
else
  point_at 300 25
  then_wait 270 10 50 141 click_button 3
  click_button 3
fi
wait_until "the person's save" cmp -s "$tmp/expect-person/$saved" "$tmp/window/$saved"
kill -0 "$pid" 2>/dev/null || fail "the resumed $name ended"
grep -q "drevin put $tmp/window" "$tmp/window.out" || fail "resume did not say how to put the work back"

# Put back into the game folder as a save does: what the file held there
# becomes a backup first, and a resume of the session still finds its bytes.
cp "$tmp/live/$saved" "$tmp/before-put"
"$drevin" put "$tmp/window" >"$tmp/put.out" 2>&1 || fail "drevin put"
cmp -s "$tmp/expect-person/$saved" "$tmp/live/$saved" || fail "drevin put did not put the person's save back"
(cd "$tmp/live" && "$drevin" backups "$saved" --json) >"$tmp/backups.json"
kept="$(grep -o '"path": "[^"]*"' "$tmp/backups.json" | head -n 1 | cut -d'"' -f4)"
cmp -s "$kept" "$tmp/before-put" || fail "what $saved held before the put is not its newest backup"
"$drevin" sessions resume "$id" "$tmp/after-put" --no-start >/dev/null 2>"$tmp/after-put.err" ||
  fail "the session cannot be resumed after the put: $(cat "$tmp/after-put.err")"
echo "ok: $name's sessions come back as they were before their last step"
