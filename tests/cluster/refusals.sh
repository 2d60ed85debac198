#!/usr/bin/env bash
# The cluster scripts refuse a command line they cannot carry out with one line naming the fault
# and status 2, before they submit, play or create anything: a bad number of shards or CPUs, a
# shard that does not exist, a folder Slurm would read as a pattern, tournament options that the
# scripts set themselves (the records, the shard, -j) or that are not a tournament's, and options
# that glim-tournament itself refuses (asked with --check-only, before anything is submitted).
# Usage: refusals.sh SOURCE_DIR PROGRAM (the built glim-tournament)
set -euo pipefail
SOURCE_DIR=$1 PROGRAM=$2
# shellcheck source=tests/cluster/lib.sh
. "$SOURCE_DIR/tests/cluster/lib.sh"
make_workspace
trap 'rm -rf -- "$work"' EXIT

# script | its arguments (R: a results folder that must not come to exist) | words of the message
cases=(
  "slurm|--shards 0 --results R -- --teams KWS|--shards: give the number of shards"
  "slurm|--shards three --results R|--shards: give the number of shards"
  "slurm|--shards|--shards needs a number"
  "slurm|--shards 3 -- --teams KWS|--results: give the folder"
  "slurm|--shards 3 --results R -- --teams KWS -j 4|'-j': the script sets -j itself"
  "slurm|--shards 3 --results R -- --jobs=2|'--jobs=2': the script sets -j itself"
  "slurm|--shards 3 --results R -- --teams KWS --json x.json|'--json': the script writes the records itself"
  "slurm|--shards 3 --results R -- --shard 1/3|'--shard': the script writes the records itself"
  "slurm|--shards 3 --results R -- --resume x.json|'--resume': the script writes the records itself"
  "slurm|--shards 3 --results R -- --svg x.svg|'--svg': the script writes the records itself"
  "slurm|--shards 3 --results R -- merge x.json|'merge': give the options of a tournament"
  "slurm|--shards 3 --results R --cpus-per-task 0|--cpus-per-task: give a number of CPUs"
  "slurm|--shards 3 --results R --only 4|--only: there is no shard 4 of 3"
  "slurm|--shards 3 --results R --only 1,two|--only: give shard numbers"
  "slurm|--shards 3 --results R%j|--results: a folder without '%'"
  "parallel|--shards 3 --results R --return|--return needs hosts (-S)"
  "parallel|--shards 3 --results R -S|-S needs a list of hosts"
  "parallel|--shards 3 --results R -- --csv x.csv|'--csv': the script writes the records itself"
  "parallel|--shards 0 --results R|--shards: give the number of shards"
  "slurm|--shards 3 --results R -- --teams KWS,XX|glim-tournament: unknown team 'XX'"
  "parallel|--shards 3 --results R -- --arenas 1 --arena-file /nonexistent.txt|glim-tournament: arena file '/nonexistent.txt': cannot be read"
  "slurm|--shards 3 --results R -- --teams KWS,VL --gauntlet DH|glim-tournament: --gauntlet: team 'DH' is not among the chosen teams"
)
for c in "${cases[@]}"; do
  IFS='|' read -r script arguments expected <<<"$c"
  read -r -a words <<<"${arguments//R/$work/never}"
  status=0
  GLIM_TOURNAMENT=$PROGRAM "$SOURCE_DIR/scripts/cluster/$script-tournament.sh" "${words[@]}" >"$work/out" 2>"$work/err" || status=$?
  [ $status -eq 2 ] || fail "$script $arguments: status $status, expected 2"
  [ ! -s "$work/out" ] || fail "$script $arguments: printed $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$script $arguments: not one line: $(cat "$work/err")"
  grep -qF -- "$script-tournament: $expected" "$work/err" || fail "$script $arguments: said $(cat "$work/err")"
  [ ! -e "$work/never" ] && [ ! -e "$work/never%j" ] || fail "$script $arguments: created the results folder"
done

# A program that is not there is named before anything else happens.
status=0
GLIM_TOURNAMENT=$work/none "$SOURCE_DIR/scripts/cluster/parallel-tournament.sh" --shards 2 --results "$work/never" \
  2>"$work/err" || status=$?
[ $status -eq 2 ] && grep -qF "no glim-tournament at '$work/none'" "$work/err" || fail "a missing program: status $status, $(cat "$work/err")"
[ ! -e "$work/never" ] || fail "a missing program: created the results folder"
echo "refusals: ${#cases[@]} command lines refused with one line and status 2, nothing created"
