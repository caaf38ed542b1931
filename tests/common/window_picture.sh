# Where the picture lies in a program's window and what shows there, for
# the window tests: screen pixels to window coordinates, a window pixel's
# colour, and the question a close asks. Sourced; they use x_window (the
# tests' X tool), window (its id), WIDTH and HEIGHT (its size).

# Screen pixel (x, y) to window coordinates: the 320 x 200 picture shown
# 4:3 (as 320 x 240), centred, at the largest integer zoom that fits.
to_window() {
  awk -v W="$WIDTH" -v H="$HEIGHT" -v x="$1" -v y="$2" 'BEGIN {
      if (W * 3 > H * 4) { pw = H * 4 / 3; ph = H } else { pw = W; ph = W * 3 / 4 }
      s = int(pw / 320); if (s >= 1) { pw = 320 * s; ph = 240 * s }
      ox = (W - pw) / 2; oy = (H - ph) / 2
      printf "%d %d\n", ox + (x + 0.5) * pw / 320, oy + (y + 0.5) * ph / 200
  }'
}

# The window's question before it quits ("Quit NAME? Unsaved work is
# lost."), a card in the middle of the picture: up when its dark blue shows
# just inside its corner (screen pixel 14, 82), Quit at 40, 108, Go back at
# 240, 108.
pixel_at() {
  local x y
  read -r x y < <(to_window "$1" "$2")
  "$x_window" pixel "$window" "$x" "$y"
}
question_up() { [ "$(pixel_at 14 82)" = 000080 ]; }
