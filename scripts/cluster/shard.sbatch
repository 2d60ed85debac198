#!/usr/bin/env bash
#SBATCH --job-name=gt-shard
# One task of the array job that slurm-tournament.sh submits: plays shard $SLURM_ARRAY_TASK_ID
# of N with as many matches at once as the task has CPUs, into DIR/shard<K>.json.
#   sbatch --array=1-N --cpus-per-task=C shard.sbatch PROGRAM N DIR [TOURNAMENT OPTIONS...]
# The records are always completed with --resume: a new file is started, a file that a cancelled
# or failed task left is completed (its matches are not played again), a complete one is kept.
set -euo pipefail
program=$1 shards=$2 results=$3
shift 3
k=${SLURM_ARRAY_TASK_ID:?run this as a task of an array job (sbatch --array=1-N)}
cpus=${SLURM_CPUS_PER_TASK:-1}
[ "$cpus" -le 256 ] || cpus=256
# The log is appended to by every task that plays this shard: each begins with a line of its own,
# and a progress line follows every minute.
echo "shard $k/$shards: job ${SLURM_ARRAY_JOB_ID:-?}_$k on $(hostname -s) with $cpus CPUs, $(date -u +%Y-%m-%dT%H:%M:%SZ)"
exec "$program" "$@" -j "$cpus" --no-progress --log-progress 60 --shard "$k/$shards" --resume "$results/shard$k.json"
