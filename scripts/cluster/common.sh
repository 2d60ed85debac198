# shellcheck shell=bash
# What the Slurm submitter and the GNU parallel wrapper share: their own options, the checks of
# the tournament options they pass on unchanged, and the program they run. Sourced, not run, by
# a script that sets cluster_name and defines cluster_usage and cluster_own_option (below).
# shellcheck disable=SC2154

cluster_usage_common() {
  cat <<USAGE
  --shards N          split the tournament into N shards (each plays every N-th match)
  --results DIR       the folder for the records (DIR/shard<K>.json), the logs and the merged
                      table (DIR/table.txt); created if missing
  TOURNAMENT OPTIONS  glim-tournament's options (--teams, --arenas, --seeds, ...), passed on
                      unchanged; the script sets --shard, --resume and -j itself
USAGE
}

cluster_usage_program() {
  cat <<USAGE
GLIM_TOURNAMENT names the glim-tournament program to run (default: build/release/ of this
checkout); it must be at the same path on every machine that plays a shard.
USAGE
}

cluster_fail() {  # a refused command line: one line, status 2
  echo "$cluster_name: $*" >&2
  exit 2
}

# Reads --shards, --results and the script's own options: cluster_own_option, given the words
# left, returns 0 when the first is its own (setting taken to the number of words it took) and 1
# when not. Everything from the first other word (or after --) is the tournament's.
cluster_parse() {
  shards="" results=""
  tournament_options=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --shards) [ $# -ge 2 ] || cluster_fail "--shards needs a number"; shards=$2; shift 2 ;;
      --results) [ $# -ge 2 ] || cluster_fail "--results needs a folder"; results=$2; shift 2 ;;
      -h|--help) cluster_usage; exit 0 ;;
      --) shift; break ;;
      *)
        if cluster_own_option "$@"; then shift "$taken"; else break; fi ;;
    esac
  done
  tournament_options=("$@")
  [[ "$shards" =~ ^[1-9][0-9]{0,5}$ ]] || cluster_fail "--shards: give the number of shards (1 or more), not '$shards'"
  [ -n "$results" ] || cluster_fail "--results: give the folder for the records"
  case "$results" in /*) ;; *) results=$PWD/$results ;; esac
  local o
  for o in "${tournament_options[@]}"; do
    case "$o" in
      -j*|--jobs|--jobs=*) cluster_fail "'$o': the script sets -j itself (from the CPUs a shard gets)" ;;
      --shard|--shard=*|--resume|--resume=*|--json|--json=*|--csv|--csv=*|--svg|--svg=*)
        cluster_fail "'$o': the script writes the records itself (into --results); give only the options that choose and run the matches" ;;
      merge|replay) cluster_fail "'$o': give the options of a tournament, not a subcommand" ;;
    esac
  done
  program=${GLIM_TOURNAMENT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/release/glim-tournament}
  [ -x "$program" ] || cluster_fail "no glim-tournament at '$program'; build it (make) or set GLIM_TOURNAMENT"
  program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
}

# Asks glim-tournament whether it takes the tournament options (teams, arenas, plugins, ...) before
# anything is created, submitted or played: a bad option is told here, once, not by every shard
# after a trip through the queue. Its message is passed on with the program's status. Given the
# shards to play, the first of them that has a records file already is held against it: a file of
# another run (other options) is told here too.
cluster_check_options() {
  local said status=0 k resume=()
  for k in "$@"; do
    if [ -e "$results/shard$k.json" ]; then
      resume=(--shard "$k/$shards" --resume "$results/shard$k.json")
      break
    fi
  done
  said=$("$program" "${tournament_options[@]}" "${resume[@]}" --check-only 2>&1) || status=$?
  if [ $status -ne 0 ]; then
    echo "$cluster_name: ${said:-glim-tournament ended with status $status}; nothing was started" >&2
    exit $status
  fi
}

# Creates the results folder (once the command line is found good) and makes its path absolute.
cluster_results_folder() {
  mkdir -p -- "$results" || { echo "$cluster_name: cannot create the folder '$results'" >&2; exit 1; }
  results=$(cd -- "$results" && pwd)
}

