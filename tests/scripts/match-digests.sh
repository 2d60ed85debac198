#!/usr/bin/env bash
# The digest script as the README shows it: one match's report, by codes and by digits, hashes to
# the digest its table records; a bad mode or team is refused with status 2.
set -euo pipefail
export GLIM=$1
cd "$(dirname "$0")/../.."
table=tests/matches/match-digests.txt
fail() { echo "FAIL: $*" >&2; exit 1; }

recorded=$(awk '$1 == "details" && $2 == "TP" && $3 == "NQ" && $4 == "2" { print $5 }' "$table")
[ -n "$recorded" ] || fail "no recorded digest for details TP NQ 2"
by_code=$(scripts/match-digests.sh report details TP NQ 2 | sha256sum | cut -d' ' -f1)
[ "$by_code" = "$recorded" ] || fail "report details TP NQ 2 hashes to $by_code, the table holds $recorded"
by_digit=$(scripts/match-digests.sh report details 4 6 2 | sha256sum | cut -d' ' -f1)
[ "$by_digit" = "$recorded" ] || fail "report details 4 6 2 differs from report details TP NQ 2"
scripts/match-digests.sh report details TP NQ 2 | tail -n 1 | grep -qx 'Joepie, we won...' ||
  fail "the report does not end with the team's last comment (time line left in?)"

for bad in "report sideways TP NQ 2" "report details XX NQ 2" "report details TP NQ 9" "report details TP" "frobnicate"; do
  status=0
  # shellcheck disable=SC2086
  scripts/match-digests.sh $bad >/dev/null 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "'$bad' ended with status $status, expected 2"
done
echo "match-digests.sh: reports hash to the recorded digests; bad requests refused"
