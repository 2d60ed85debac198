#!/usr/bin/env bash
# End-to-end test of the game window: plays a match in a real window on a virtual X server,
# checks the window's size and what it shows, then ends the match with the quit key.
#   window_e2e.sh <glim program> <folder for the screenshots>
# Exit 0 passed, 1 failed, 77 skipped (no virtual X server tools).
set -u
glim=$1
out=${2:-.}
mkdir -p "$out"

for tool in Xvfb xdotool xwininfo convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (packages xvfb, xdotool, x11-utils, imagemagick)"
    exit 77
  fi
done

fail() { echo "FAILED: $*"; exit 1; }

# Without a display no window opens: the engine says so and the match is played on the console.
env -u DISPLAY -u WAYLAND_DISPLAY "$glim" 1 7 0 </dev/null >"$out/no_display.txt" 2>&1
status=$?
[ "$status" = 0 ] || fail "without a display glim ended with status $status"
grep -q "^Could not open a graphical display for the game :-($" "$out/no_display.txt" ||
  fail "without a display the engine's lines are missing"
grep -q "^Time : " "$out/no_display.txt" || fail "without a display the match did not end normally"

xvfb_pid=""
glim_pid=""
cleanup() {
  [ -n "$glim_pid" ] && kill "$glim_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

. "$(dirname "$0")/xvfb.sh"
start_xvfb "$out" || fail "Xvfb did not start: $(tail -3 "$out/xvfb.log")"

# Team 1 against team 7 on arena 0 (8 rows of 10 cells): a drawing area of 516 x 474 pixels.
# A virtual X server that has only just started can refuse the first connection; a program that
# then plays on without a window is started once more (its console is kept as console-attempt1.txt).
id=""
for attempt in 1 2; do
  GLIM_MODE="GUI_RefreshInterval=0.02,onlyShowStatistics=FALSE" "$glim" 1 7 0 </dev/null >"$out/console.txt" 2>&1 &
  glim_pid=$!
  for _ in $(seq 100); do
    id=$(xdotool search --name '^GLIM version 2\.01$' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    kill -0 "$glim_pid" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$id" ] && break
  kill -0 "$glim_pid" 2>/dev/null && break   # still running without a window: reported below
  wait "$glim_pid" 2>/dev/null
  glim_pid=""
  cp "$out/console.txt" "$out/console-attempt$attempt.txt"
  [ "$attempt" = 2 ] && fail "glim ended before its window appeared: $(head -8 "$out/console.txt")"
  echo "attempt $attempt: glim ended without a window: $(sed -n 3,4p "$out/console.txt")"
  sleep 1
done
[ -n "$id" ] || fail "no window titled 'GLIM version 2.01'"

# The graphics library may replace the window it first made by another of the same title while
# it sets up drawing: look the window up again until the one found can be measured.
# (An empty id would make xwininfo wait for a click, so it is never asked about one.)
size=x
for _ in $(seq 50); do
  if [ -n "$id" ]; then
    size=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" != x ] && break
  fi
  sleep 0.1
  id=$(xdotool search --name '^GLIM version 2\.01$' 2>/dev/null | tail -1)
done
[ "$size" = "516x474" ] || fail "window is $size, expected 516x474"

pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:- 2>/dev/null; }
GREEN="srgb(0,176,0)"
WHITE_="srgb(255,255,255)"
BLACK_="srgb(0,0,0)"

# The match is under way after the intro; look at a few pictures until one shows the home marks
# and a player on a home cell (they start there, are born there and come back there). A picture
# taken while a player slides over a home mark shows the player there instead, and one taken
# before a busy machine has drawn the first frame shows no background yet: take another.
seen_player=""
problem=""
for i in $(seq 1 12); do
  sleep 1
  shot="$out/shot$i.png"
  convert "x:$id" "$shot" 2>/dev/null || fail "could not take a screenshot"
  problem=""
  [ "$(pixel "$shot" 250 75)" = "$GREEN" ] || problem="background at (250,75) is $(pixel "$shot" 250 75), expected green"
  [ -n "$problem" ] && continue
  [ "$(pixel "$shot" 35 125)" = "$WHITE_" ] || problem="WHITE home mark at (35,125) is $(pixel "$shot" 35 125)"
  [ "$(pixel "$shot" 17 352)" = "$BLACK_" ] || problem="BLACK home mark at (17,352) is $(pixel "$shot" 17 352)"
  [ -n "$problem" ] && continue
  # Pixel (2, 2) of the image on a home cell is a player's square (white or black) or green.
  for corner in "3 110" "318 110" "3 355" "318 355"; do
    p=$(pixel "$shot" $corner)
    if [ "$p" = "$WHITE_" ] || [ "$p" = "$BLACK_" ]; then seen_player=$shot; fi
  done
  [ -n "$seen_player" ] && break
done
[ -z "$problem" ] || fail "$problem"
[ -n "$seen_player" ] || fail "no player image seen on a home cell"
cp "$seen_player" "$out/screenshot.png"
colours=$(convert "$seen_player" -format %c histogram:info:- | sort -rn | head -1)
case "$colours" in *"#00B000"*) ;; *) fail "green is not the main colour: $colours" ;; esac

# The quit key typed into the window ends the program with status 9.
xdotool windowfocus --sync "$id" key q || fail "xdotool could not type into the window"
status=""
for _ in $(seq 100); do
  if ! kill -0 "$glim_pid" 2>/dev/null; then wait "$glim_pid"; status=$?; break; fi
  sleep 0.1
done
glim_pid_done=$glim_pid
glim_pid=""
[ -n "$status" ] || { kill "$glim_pid_done"; fail "glim did not end after the quit key"; }
[ "$status" = 9 ] || fail "exit status $status after the quit key, expected 9"
grep -q "Time :" "$out/console.txt" && fail "the time line was printed after the quit key"
echo "PASSED: window $size, colours probed in $seen_player, quit key ended with status 9"
exit 0
