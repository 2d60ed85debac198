#!/usr/bin/env bash
# Submits a tournament to Slurm: an array job with one task per shard (shard.sbatch) and a job
# that merges the shards' records once every task has ended (merge-shards.sh). Run it on the
# cluster's login node, in a checkout on the file system the nodes share.
set -euo pipefail
cluster_name=slurm-tournament
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/cluster/common.sh
. "$here/common.sh"

cluster_usage() {
  cat <<USAGE
Usage: scripts/cluster/slurm-tournament.sh --shards N --results DIR [--cpus-per-task C]
         [--only K,...] [--] [TOURNAMENT OPTIONS...]
$(cluster_usage_common)
  --cpus-per-task C   CPUs of each task, and so the matches it plays at once (default 1)
  --only K,...        submit only these shards (to complete shards that failed or were
                      cancelled: their records are resumed, not played again)
$(cluster_usage_program)
sbatch's own environment variables (SBATCH_PARTITION, SBATCH_ACCOUNT, SBATCH_TIMELIMIT, ...)
apply to both jobs.
USAGE
}

cpus=1 only=""
cluster_own_option() {
  case "$1" in
    --cpus-per-task) [ $# -ge 2 ] || cluster_fail "--cpus-per-task needs a number"; cpus=$2; taken=2 ;;
    --only) [ $# -ge 2 ] || cluster_fail "--only needs shard numbers"; only=$2; taken=2 ;;
    *) return 1 ;;
  esac
}
cluster_parse "$@"
[[ "$cpus" =~ ^[1-9][0-9]{0,3}$ ]] || cluster_fail "--cpus-per-task: give a number of CPUs (1 or more), not '$cpus'"
tasks="1-$shards"
if [ -n "$only" ]; then
  [[ "$only" =~ ^[0-9]+(,[0-9]+)*$ ]] || cluster_fail "--only: give shard numbers separated by commas, not '$only'"
  IFS=, read -r -a picked <<<"$only"
  for k in "${picked[@]}"; do
    [ "$k" -ge 1 ] && [ "$k" -le "$shards" ] || cluster_fail "--only: there is no shard $k of $shards"
  done
  tasks=$only
fi
case "$results" in *%*|*\\*) cluster_fail "--results: a folder without '%' or '\\' please (Slurm reads them in the names of its logs)" ;; esac
IFS=, read -r -a picked <<<"${only:-$(seq -s, 1 "$shards")}"
cluster_check_options "${picked[@]}"
command -v sbatch >/dev/null || { echo "$cluster_name: sbatch not found; run this where Slurm's commands are" >&2; exit 1; }
cluster_results_folder

# A shard's log is appended to: a task submitted again (--only) keeps what the one before said.
array=$(sbatch --parsable --array="$tasks" --cpus-per-task="$cpus" --output="$results/shard%a.log" --open-mode=append \
          "$here/shard.sbatch" "$program" "$shards" "$results" "${tournament_options[@]}")
array=${array%%;*}
merge=$(sbatch --parsable --dependency="afterany:$array" --output="$results/merge.log" \
          "$here/merge-shards.sh" "$program" "$shards" "$results") || {
  echo "$cluster_name: shards $tasks of $shards are array job $array, but their merge could not be submitted; once they have ended: $here/merge-shards.sh $(printf '%q ' "$program" "$shards" "$results")" >&2
  exit 1
}
merge=${merge%%;*}
echo "shards $tasks of $shards: array job $array; merge: job $merge, when they have ended"
echo "records: $results/shard<K>.json; table: $results/table.txt (the merge's messages: merge.log)"
