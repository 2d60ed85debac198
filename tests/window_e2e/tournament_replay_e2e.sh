#!/usr/bin/env bash
# End-to-end test of a tournament replay in the window: glim-tournament plays one match headless
# and records it; its replay command then plays the match again in a real window on a virtual X
# server. The replay must open the window, play to the end, print the scores of the record, and
# end with status 0 on the key that finishes the game.
#   tournament_replay_e2e.sh <glim-tournament program> <folder for its files>
# Exit 0 passed, 1 failed, 77 skipped (no virtual X server tools).
set -u
prog=$1
out=${2:-.}
mkdir -p "$out"

for tool in Xvfb xdotool xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (packages xvfb, xdotool, x11-utils)"
    exit 77
  fi
done

fail() { echo "FAILED: $*"; exit 1; }

# One match, recorded: The Rovalders (white) against Zid EV Ovozazo (black) on arena 1.
"$prog" --teams RV,TP --arenas 1 --one-colour --no-self --no-progress --csv "$out/records.csv" \
  >"$out/table.txt" 2>&1 || fail "the tournament ended with status $?: $(head -3 "$out/table.txt")"
field() {  # field NAME: the first record's field of that column (the names hold no commas)
  awk -F, -v name="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) col = i } NR == 2 { print $col }' \
    "$out/records.csv"
}
outcome=$(field outcome)
white_name=$(field white_name)
black_name=$(field black_name)
white_score=$(field white_score)
black_score=$(field black_score)
replay=$(field replay)
[ "$outcome" = normal ] || fail "the recorded match ended '$outcome'"
case "$replay" in "glim-tournament replay "*) ;; *) fail "no replay command in the record: '$replay'" ;; esac
# The report names the winner first; with equal points, black.
if [ "$white_score" -gt "$black_score" ]; then
  expected="$white_name (White ) wins with $white_score points against $black_name (Black ) (only $black_score points)!!"
else
  expected="$black_name (Black ) wins with $black_score points against $white_name (White ) (only $white_score points)!!"
fi

xvfb_pid=""
replay_pid=""
cleanup() {
  [ -n "$replay_pid" ] && kill "$replay_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

. "$(dirname "$0")/xvfb.sh"
start_xvfb "$out" || fail "Xvfb did not start: $(tail -3 "$out/xvfb.log")"

# The replay command of the record, with this build's program in place of the name. A virtual X
# server that has only just started can refuse the first connection; a replay that then played
# without a window is started once more.
read -r -a words <<<"${replay#glim-tournament }"
for attempt in 1 2; do
  GLIM_MODE="GUI_RefreshInterval=0.01" "$prog" "${words[@]}" </dev/null >"$out/console.txt" 2>&1 &
  replay_pid=$!
  id=""
  for _ in $(seq 200); do
    id=$(xdotool search --name '^GLIM version 2\.01$' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    kill -0 "$replay_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$id" ] && break
  kill -0 "$replay_pid" 2>/dev/null && fail "the replay runs but shows no window titled 'GLIM version 2.01'"
  wait "$replay_pid" 2>/dev/null
  replay_pid=""
  cp "$out/console.txt" "$out/console-attempt$attempt.txt"
  [ "$attempt" = 2 ] && fail "the replay ended before its window appeared: $(head -8 "$out/console.txt")"
  echo "attempt $attempt: the replay ended without a window: $(sed -n 3,4p "$out/console.txt")"
  sleep 1
done

# The match plays to its end; the window then waits for a key and a line end, as in a `glim` run.
done_playing=""
for _ in $(seq 1200); do
  grep -q "wins with" "$out/console.txt" && { done_playing=1; break; }
  kill -0 "$replay_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$done_playing" ] || fail "the replay printed no result within two minutes: $(tail -3 "$out/console.txt")"
grep -qxF "$expected" "$out/console.txt" ||
  fail "the replay's report lacks the recorded result '$expected': $(grep 'wins with' "$out/console.txt")"
grep -q "^Time : " "$out/console.txt" && fail "the replay ended before the key that finishes the game"
# The window is looked up again: the first one found may have been one the program replaced.
id=$(xdotool search --name '^GLIM version 2\.01$' 2>/dev/null | tail -1)
[ -n "$id" ] || fail "the window is gone before the end of the game"
xdotool windowfocus --sync "$id" key Return Return || fail "xdotool could not type into the window"
status=""
for _ in $(seq 100); do
  if ! kill -0 "$replay_pid" 2>/dev/null; then wait "$replay_pid"; status=$?; break; fi
  sleep 0.1
done
[ -n "$status" ] || fail "the replay did not end after the key"
replay_pid=""
[ "$status" = 0 ] || fail "the replay ended with status $status: $(tail -5 "$out/console.txt")"
grep -q "^Time : " "$out/console.txt" || fail "the replay's report has no time line"
echo "PASSED: the replay showed its window and ended with the record's result: $expected"
exit 0
