#!/usr/bin/env bash
#SBATCH --job-name=gt-merge
# Merges the records of the N shards in DIR into one table: DIR/table.txt (also printed), and
# DIR/tournament.json and DIR/tournament.svg of the whole run. When a shard's matches are
# missing, merge names the shard and this ends with its status (2).
#   merge-shards.sh PROGRAM N DIR
# slurm-tournament.sh submits it as the job that runs after the shards; parallel-tournament.sh
# runs it after its shards.
set -euo pipefail
program=$1 shards=$2 results=$3
files=()
for ((k = 1; k <= shards; k++)); do
  [ -e "$results/shard$k.json" ] && files+=("$results/shard$k.json")
done
if [ ${#files[@]} -eq 0 ]; then
  echo "merge-shards: no shard has records in '$results' (shard<K>.json); what the shards said is in shard<K>.log there" >&2
  exit 2
fi
rm -f -- "$results/table.txt"
status=0
"$program" merge "${files[@]}" --json "$results/tournament.json" --svg "$results/tournament.svg" \
  > "$results/table.txt.part" || status=$?
if [ $status -ne 0 ]; then
  rm -f -- "$results/table.txt.part"
  exit $status
fi
mv -- "$results/table.txt.part" "$results/table.txt"
cat -- "$results/table.txt"
