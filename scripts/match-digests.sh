#!/usr/bin/env bash
# The course of every match, pinned: tests/matches/match-digests.txt holds the SHA-256 of the
# console report (without its time line) of every pairing of the built teams on every built-in
# arena, headless and pseudo-random, in four modes:
#   plain      the default report
#   details    with showDetails (every event line)
#   textarena  with showArenaInTextMode (the arena as text after every turn)
#   chaos      with fullChaos (players in random order)
# The test MatchDigest (tests/matches) plays them all and names every match whose report changed.
#
#   scripts/match-digests.sh update
#       plays every match with build/release/glim (or $GLIM) and rewrites the table. A change to the table is
#       deliberate: commit it alone, with the reason in the message.
#   scripts/match-digests.sh report [--commit REV] MODE WHITE BLACK ARENA
#       prints one report as the table hashes it. WHITE and BLACK are team codes (TP) or digits
#       (4). With --commit, the program of that commit is built first (once, under
#       build/commits/); REV "recorded" is the commit that last changed the table.
#       Compare a changed match with the recorded one:
#         diff <(scripts/match-digests.sh report --commit recorded details TP NQ 2) \
#              <(scripts/match-digests.sh report details TP NQ 2)
set -euo pipefail
cd "$(dirname "$0")/.."

TABLE=tests/matches/match-digests.txt
# The registry's team codes, by command-line digit, read from the one table that lists them.
read -r -a CODES <<<"$(sed -n 's/^ *{[A-Z]*, "\([A-Za-z0-9]*\)", ".*/\1/p' frontend/GLIMTeams.h | tr '\n' ' ')"
[ ${#CODES[@]} -gt 0 ] || { echo "match-digests: no TEAM_REGISTRY table in frontend/GLIMTeams.h" >&2; exit 2; }
MODES=(plain details textarena chaos)
HEADLESS="dontShowGUI,realRandom=FALSE,dontPushEnterToFinish"

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

mode_flags() {
  case "$1" in
    plain) echo "$HEADLESS" ;;
    details) echo "$HEADLESS,showDetails" ;;
    textarena) echo "$HEADLESS,showArenaInTextMode" ;;
    chaos) echo "$HEADLESS,fullChaos" ;;
    *) echo "match-digests: unknown mode '$1' (one of: ${MODES[*]})" >&2; exit 2 ;;
  esac
}

team_digit() {
  local i
  for i in "${!CODES[@]}"; do
    if [ "$1" = "${CODES[$i]}" ] || [ "$1" = "$i" ]; then echo "$i"; return; fi
  done
  echo "match-digests: unknown team '$1' (one of: ${CODES[*]}, or 0..$((${#CODES[@]} - 1)))" >&2
  exit 2
}

# The report of one match on standard output, without the time line that ends it.
report() {
  local glim=$1 mode=$2 white black arena=$5 flags
  flags=$(mode_flags "$mode")
  white=$(team_digit "$3")
  black=$(team_digit "$4")
  case "$arena" in
    [0-3]) ;;
    *) echo "match-digests: unknown arena '$arena' (0..3)" >&2; exit 2 ;;
  esac
  GLIM_MODE=$flags "$glim" "$white" "$black" "$arena" </dev/null |
    perl -0777 -pe 's/Time : \d+\.\d\dseconds\.\n\z//'
}

# The glim program of a commit, built once under build/commits/<commit>.
program_of() {
  local rev=$1 sha dir
  if [ "$rev" = recorded ]; then
    rev=$(git log -1 --format=%H -- "$TABLE")
    [ -n "$rev" ] || { echo "match-digests: the table has no commit yet" >&2; exit 2; }
  fi
  sha=$(git rev-parse --verify "$rev^{commit}")
  dir=build/commits/$sha
  if [ ! -x "$dir/build/glim" ]; then
    echo "match-digests: building glim of $sha in $dir" >&2
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git archive "$sha" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIM_BUILD_TESTS=OFF \
      -DGLIM_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir/build" --target glim >&2
  fi
  echo "$dir/build/glim"
}

[ $# -ge 1 ] || usage
command=$1
shift
case "$command" in
  update)
    [ $# -eq 0 ] || usage
    glim=${GLIM:-build/release/glim}
    [ -x "$glim" ] || { echo "match-digests: $glim is not built (make build)" >&2; exit 2; }
    tmp=$(mktemp)
    trap 'rm -f "$tmp"' EXIT
    {
      echo "# SHA-256 of the console report, without its time line, of every match: mode white black arena digest."
      echo "# Written by scripts/match-digests.sh update; checked by the test MatchDigest. A change here is deliberate:"
      echo "# commit it alone, saying why the matches changed."
      for mode in "${MODES[@]}"; do
        for w in "${!CODES[@]}"; do
          for b in "${!CODES[@]}"; do
            for a in 0 1 2 3; do
              digest=$(report "$glim" "$mode" "$w" "$b" "$a" | sha256sum | cut -d' ' -f1)
              echo "$mode ${CODES[$w]} ${CODES[$b]} $a $digest"
            done
          done
        done
      done
    } >"$tmp"
    if [ -f "$TABLE" ] && cmp -s "$tmp" "$TABLE"; then
      echo "match-digests: no match changed"
    else
      changed=$( { diff "$TABLE" "$tmp" 2>/dev/null || true; } | grep -c '^>' || true)
      mv "$tmp" "$TABLE"
      trap - EXIT
      echo "match-digests: $TABLE rewritten, $changed match(es) changed"
    fi
    ;;
  report)
    glim=${GLIM:-build/release/glim}
    if [ "${1:-}" = --commit ]; then
      [ $# -ge 2 ] || usage
      glim=$(program_of "$2")
      shift 2
    fi
    [ $# -eq 4 ] || usage
    [ -x "$glim" ] || { echo "match-digests: $glim is not built (make build)" >&2; exit 2; }
    report "$glim" "$@"
    ;;
  *) usage ;;
esac
