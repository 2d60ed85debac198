#!/usr/bin/env bash
# Plays a tournament's shards with GNU parallel, on this machine or on ssh hosts, and merges
# them (merge-shards.sh): the merged table is printed, as a single run prints it.
set -euo pipefail
cluster_name=parallel-tournament
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/cluster/common.sh
. "$here/common.sh"

cluster_usage() {
  cat <<USAGE
Usage: scripts/cluster/parallel-tournament.sh --shards N --results DIR [-S HOSTS [--return]]
         [--] [TOURNAMENT OPTIONS...]
$(cluster_usage_common)
  -S HOSTS            play the shards on these ssh hosts (GNU parallel's --sshlogin list, ':'
                      is this machine); without -S, this machine
  --return            the hosts do not share DIR with this machine: each shard is played in a
                      folder of its own on its host and its records are copied back into DIR
                      (a shard is then played whole again, not resumed)
$(cluster_usage_program)
Each machine plays one shard at a time with all its cores. Run it again with the same options
to complete shards that failed: their records are resumed, not played again.
USAGE
}

hosts="" return_files=0
cluster_own_option() {
  case "$1" in
    -S|--sshlogin) [ $# -ge 2 ] || cluster_fail "$1 needs a list of hosts"; hosts=$2; taken=2 ;;
    --return) return_files=1; taken=1 ;;
    *) return 1 ;;
  esac
}
cluster_parse "$@"
[ $return_files -eq 0 ] || [ -n "$hosts" ] || cluster_fail "--return needs hosts (-S)"
[ "$hosts" != ":" ] || return_files=0  # this machine alone shares DIR with itself
command -v parallel >/dev/null || { echo "$cluster_name: GNU parallel not found (Debian: apt-get install parallel)" >&2; exit 1; }
# shellcheck disable=SC2046
cluster_check_options $(seq 1 "$shards")
cluster_results_folder

play=$(printf '%q ' "$program" "${tournament_options[@]}")
# The shards run in this folder, so that the options' relative paths (an arena file, a plugin)
# name what they name here.
caller=$(printf '%q' "$PWD")
place=()
if [ $return_files -eq 1 ]; then
  # On a host: in a fresh folder, removed after the records came back. This machine (':' among
  # the hosts) gets no copy back from GNU parallel: it plays here, into DIR itself.
  place=(--workdir ... --return 'shard{}.json' --return 'shard{}.log' --cleanup)
  start="out=shard{}; if [ \"\$PARALLEL_SSHLOGIN\" = : ]; then cd $caller; out=$(printf '%q' "$results")/shard{}; fi; "
else
  start="cd $caller 2>/dev/null; out=$(printf '%q' "$results")/shard{}; "
fi
hosts_option=()
[ -z "$hosts" ] || hosts_option=(-S "$hosts")
status=0
(cd -- "$results" && parallel --jobs 1 --joblog "$results/parallel.log" "${hosts_option[@]}" "${place[@]}" \
   "$start$play--no-progress --log-progress 60 --shard {}/$shards --resume \"\$out.json\" >\"\$out.log\" 2>&1" \
   ::: $(seq 1 "$shards")) || status=$?
if [ $status -ne 0 ]; then
  # The job log's first column is the job's number, which is its shard's.
  failed=$(awk -F '\t' 'NR > 1 && ($7 != 0 || $8 != 0) { print $1 }' "$results/parallel.log" | sort -n | paste -sd, -)
  first=${failed%%,*}
  said=$(tail -n 1 "$results/shard$first.log" 2>/dev/null || true)
  echo "$cluster_name: shards ${failed:-?} of $shards failed; shard ${first:-?} said: ${said:-nothing} (all in $results/shard<K>.log); run this again to complete them" >&2
else
  # A shard's command writes its log first of all; with none, GNU parallel called it a success
  # although the command never ran (a host whose login sets no SHELL does that).
  unrun=$(for ((k = 1; k <= shards; k++)); do [ -e "$results/shard$k.log" ] || echo "$k"; done | paste -sd, -)
  [ -z "$unrun" ] ||
    echo "$cluster_name: shards $unrun of $shards wrote no log, although GNU parallel says they ended well: their command did not run on its host (does its login set SHELL?)" >&2
fi
exec "$here/merge-shards.sh" "$program" "$shards" "$results"
