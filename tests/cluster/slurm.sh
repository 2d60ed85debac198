#!/usr/bin/env bash
# The guide's Slurm commands on a real one-node Slurm cluster that this test starts for itself
# (munged, slurmctld and slurmd with their state, spool and logs in a temporary folder) and stops
# at the end, by the process ids it started, also when it fails:
#   - the array job's merged table is byte for byte the table of a single run of the same options
#     (the call times aside, which are the machine's), and the shards' records are its records;
#   - a shard cancelled mid-run leaves part of its records; the merge job names it as missing; the
#     shard submitted again is resumed, and then the table and records are whole, and the shard's
#     log holds what both of its tasks said.
# Usage: slurm.sh SOURCE_DIR PROGRAM (the built glim-tournament)
set -euo pipefail
SOURCE_DIR=$1 PROGRAM=$2
# shellcheck source=tests/cluster/lib.sh
. "$SOURCE_DIR/tests/cluster/lib.sh"

have_slurm() { command -v sbatch && command -v slurmctld && command -v slurmd && command -v munged && command -v mungekey && command -v perl; } >/dev/null
skip_unless "Slurm (slurm-wlm) and munge are not installed" have_slurm
skip_unless "the Slurm test starts its own daemons, which needs root" test "$(id -u)" -eq 0

# The test's own cluster only: no settings of another one (as inside a Slurm job) apply.
for variable in $(compgen -e); do
  case "$variable" in SLURM_* | SBATCH_* | SQUEUE_* | SINFO_* | SCANCEL_*) unset "$variable" ;; esac
done
make_workspace
cluster=$work/cluster
pids=()
stop() {
  local status=$?
  # Jobs first (their processes are the step daemons' children), then the daemons, newest first.
  if [ -e "$cluster/slurm.conf" ] && [ ${#pids[@]} -ge 2 ]; then
    timeout 20 scancel --full --quiet --user "$(id -un)" 2>/dev/null || true
    for _ in $(seq 1 50); do
      [ -z "$(timeout 5 squeue -h -o %i 2>/dev/null || echo unknown)" ] && break
      sleep 0.2
    done
  fi
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  if [ $status -ne 0 ] && [ -d "$cluster/log" ]; then
    echo "--- the cluster's logs (last lines) ---" >&2
    tail -n 15 "$cluster"/log/* >&2 || true
  fi
  rm -rf -- "$work"
  exit $status
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits (at most $1 seconds) until the command "$2..." succeeds. All waits together end well
# before ctest's time limit (900 s), which would kill the test without stopping the daemons.
last_moment=$((SECONDS + 780))
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  [ $deadline -le $last_moment ] || deadline=$last_moment
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
# Every command asks the controller at most 20 s, so that a stuck cluster fails the test.
jobs_of() { timeout 20 squeue -h -o %i "$@" || echo "squeue failed"; }
no_jobs() { [ -z "$(jobs_of)" ]; }
array_ended() { [ -z "$(jobs_of --name gt-shard)" ]; }

# --- the cluster -------------------------------------------------------------------------------
mkdir -p "$cluster"/{munge,state,spool,log}
chmod 700 "$cluster/munge"
mungekey --create --keyfile="$cluster/munge/munge.key"
munged --foreground --force --socket="$cluster/munge/socket" --key-file="$cluster/munge/munge.key" \
  --pid-file="$cluster/munge/munged.pid" --seed-file="$cluster/munge/seed" \
  >"$cluster/log/munged" 2>&1 &
pids+=($!)
host=$(hostname -s)
# Two free ports next to each other for slurmctld and slurmd (nothing answers on them).
in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for _ in $(seq 1 50); do
  port=$((20000 + RANDOM % 20000))
  in_use "$port" || in_use $((port + 1)) || break
done
cat >"$cluster/slurm.conf" <<CONF
ClusterName=glimtest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$cluster/munge/socket
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/log/slurmctld
SlurmdLogFile=$cluster/log/slurmd
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=glim Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$cluster/slurm.conf
wait_for 20 test -S "$cluster/munge/socket" || fail "munged did not start"
slurmctld -D -i -f "$SLURM_CONF" >"$cluster/log/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N "$host" -f "$SLURM_CONF" >"$cluster/log/slurmd.out" 2>&1 &
pids+=($!)
node_idle() { [ "$(timeout 10 sinfo -h -o %t 2>/dev/null)" = idle ]; }
wait_for 60 node_idle || fail "the node did not become idle within 60 s"
lap "daemons started"

# --- the single run to compare with -------------------------------------------------------------
options="--teams KWS,KWM,VL,RV,TP --arenas 0,2 --seeds 6"
# shellcheck disable=SC2086
"$PROGRAM" $options --no-progress --json "$work/single.json" >"$work/single.txt"
lap "single run"

submit="scripts/cluster/slurm-tournament.sh --shards 3 --results results -- $options"
resubmit="scripts/cluster/slurm-tournament.sh --shards 3 --only 2 --results results -- $options"
by_hand="build/release/glim-tournament merge results/shard*.json"

# The submitter's two lines, as the guide shows them but for the job numbers and the folder.
check_submitted() {  # OUTPUT COMMAND
  local array merge
  array=$(sed -n 's/^shards [0-9,-]* of 3: array job \([0-9]*\); merge: job \([0-9]*\),.*/\1/p' <<<"$1")
  merge=$(sed -n 's/^shards [0-9,-]* of 3: array job \([0-9]*\); merge: job \([0-9]*\),.*/\2/p' <<<"$1")
  [ -n "$array" ] && [ -n "$merge" ] || fail "no job numbers in: $1"
  local shown
  shown=$(guide_output_of "$2" | sed "s/array job [0-9]*/array job $array/; s/merge: job [0-9]*/merge: job $merge/; s|/home/you/glim/results|$work/results|g")
  [ "$1" = "$shown" ] || fail "'$2' printed
$1
and the guide shows
$shown"
  echo "$array"
}

whole() {
  same_table -v "$work/single.txt" "$work/results/table.txt" || fail "the merged table differs from the single run's"
  same_records "$work/single.json" "$work/results"/shard{1,2,3}.json
  same_table "$work/single.txt" "$work/results/merge.log" || fail "the merge job said: $(cat "$work/results/merge.log")"
  (cd "$work" && eval "$by_hand") >"$work/by_hand.txt"
  same_table "$work/single.txt" "$work/by_hand.txt" || fail "'$by_hand' differs from the single run"
}

# --- the array job and its merge ------------------------------------------------------------------
out=$(run_guide_command "$submit")
array=$(check_submitted "$out" "$submit")
queue=$(run_guide_command "squeue --me")
grep -q 'gt-shard' <<<"$queue" && grep -q 'gt-merge' <<<"$queue" || fail "squeue --me does not list the shards and the merge: $queue"
wait_for 300 array_ended || fail "the array job did not end within 300 s"
lap "array job"
wait_for 120 no_jobs || fail "the merge job did not end within 120 s"
lap "merge job"
whole
lap "comparisons"

# --- a shard cancelled mid-run, then resumed -----------------------------------------------------
rm -rf -- "$work/results"
out=$(run_guide_command "$submit")
array=$(check_submitted "$out" "$submit")
records() { if [ -e "$work/results/shard2.json" ]; then timings_of "$work/results/shard2.json" | wc -l; else echo 0; fi; }
has_records() { [ "$(records)" -ge 1 ]; }
wait_for 120 has_records || fail "shard 2 did not write a record within 120 s"
timeout 20 scancel "${array}_2"
wait_for 300 no_jobs || fail "the jobs did not end within 300 s"
left=$(records)
[ "$left" -ge 1 ] && [ "$left" -lt 100 ] || fail "shard 2 was not cancelled mid-run: $left of its 100 records"
# The merge job's message, as the guide shows it for 66 missing matches.
missing=$((100 - left))
[ "$(wc -l <"$work/results/merge.log")" -eq 1 ] || fail "the merge job said more than one line: $(cat "$work/results/merge.log")"
said=$(sed "s/: $missing matches are missing: shard 2\/3 ($missing matches,/: 66 matches are missing: shard 2\/3 (66 matches,/" "$work/results/merge.log")
guide_lines | grep -qxF -- "$said" || fail "the merge job said what the guide does not show: $(cat "$work/results/merge.log")"
[ ! -e "$work/results/table.txt" ] || fail "a table was written with a shard missing"
lap "cancelled at $left of 100 records, merge job"
timings_of "$work/results/shard2.json" >"$work/kept"
out=$(run_guide_command "$resubmit")
check_submitted "$out" "$resubmit" >/dev/null
wait_for 300 no_jobs || fail "the jobs did not end within 300 s"
whole
[ -z "$(comm -23 "$work/kept" <(timings_of "$work/results/shard2.json"))" ] ||
  fail "matches of the cancelled shard were played again instead of kept"
# The shard's log keeps what the cancelled task said above what the task submitted again said,
# each from its first line on, with progress lines as they played.
[ "$(grep -c '^shard 2/3: job [0-9]*_2 on ' "$work/results/shard2.log")" -eq 2 ] ||
  fail "shard 2's log does not hold both tasks: $(cat "$work/results/shard2.log")"
grep -q '^progress: 0/[0-9]* matches' "$work/results/shard2.log" || fail "shard 2's log has no progress line"
lap "shard 2 resumed, merge job"

echo "slurm: table and records of the array job equal the single run, also after a cancelled shard was resumed"
echo "times: $laps"
