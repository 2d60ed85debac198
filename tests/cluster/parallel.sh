#!/usr/bin/env bash
# The guide's GNU parallel commands: on this machine, and on two ssh hosts without a shared
# file system (--return; the hosts are folders of this machine, reached through a stand-in for
# ssh that GNU parallel is given with PARALLEL_SSH, and the records come back by rsync). The
# printed table is byte for byte that of a single run of the same options (the call times aside,
# which are the machine's) and the shards' records are its records; a shard whose run broke off is completed by running the command again, without
# playing its recorded matches again.
# Usage: parallel.sh SOURCE_DIR PROGRAM (the built glim-tournament)
set -euo pipefail
SOURCE_DIR=$1 PROGRAM=$2
# shellcheck source=tests/cluster/lib.sh
. "$SOURCE_DIR/tests/cluster/lib.sh"

have_parallel() { command -v parallel && command -v rsync && command -v perl; } >/dev/null
skip_unless "GNU parallel and rsync are not installed" have_parallel

# GNU parallel's own settings (default options, the ssh command) of whoever runs the test do not apply.
unset PARALLEL PARALLEL_SSH PARALLEL_SSHLOGIN
make_workspace
trap 'rm -rf -- "$work"' EXIT

options="--teams KWS,KWM,VL,RV,TP --arenas 0,2 --seeds 6"
# shellcheck disable=SC2086
"$PROGRAM" $options --no-progress --json "$work/single.json" >"$work/single.txt"
lap "single run"

local_run="scripts/cluster/parallel-tournament.sh --shards 3 --results results -- $options"
shared_run="scripts/cluster/parallel-tournament.sh -S host1,host2 --shards 3 --results results -- $options"
hosts_run="scripts/cluster/parallel-tournament.sh -S host1,host2 --return --shards 3 --results results -- $options"

whole() {  # OUTPUT [SHARDS]: what the command printed, of how many shards (3)
  local shards=${2:-3} files=()
  for ((k = 1; k <= shards; k++)); do files+=("$work/results/shard$k.json"); done
  same_table -v "$work/single.txt" "$1" || fail "the printed table differs from the single run's"
  same_table "$work/single.txt" "$work/results/table.txt" || fail "results/table.txt differs from the single run's table"
  same_records "$work/single.json" "${files[@]}"
}

# --- this machine ---------------------------------------------------------------------------------
run_guide_command "$local_run" >"$work/printed"
whole "$work/printed"
lap "this machine"

# --- a shard broken off after 10 of its records, completed by running the command again ---------
head -n 11 "$work/results/shard2.json" >"$work/broken"
mv "$work/broken" "$work/results/shard2.json"
timings_of "$work/results/shard2.json" >"$work/kept"
[ "$(wc -l <"$work/kept")" -eq 10 ] || fail "the broken-off shard should hold 10 records"
run_guide_command "$local_run" >"$work/printed"
whole "$work/printed"
[ -z "$(comm -23 "$work/kept" <(timings_of "$work/results/shard2.json"))" ] ||
  fail "matches of the broken-off shard were played again instead of kept"
lap "completed again"

# --- two hosts without a shared file system -------------------------------------------------------
mkdir -p "$work/hosts/host1" "$work/hosts/host2" "$work/bin"
cat >"$work/bin/ssh" <<SSH
#!/usr/bin/env bash
# ssh HOST [--] COMMAND...: runs COMMAND with bash in the host's folder, as ssh runs it in the
# login shell in the home folder. Like sshd, it sets SHELL and HOME from the user's passwd entry,
# whatever the caller's environment holds: GNU parallel's worker runs the command with \$SHELL, and
# CI runs with neither set.
IFS=: read -r _ _ _ _ _ home shell < <(getent passwd "\$(id -u)")
export SHELL=\${shell:-/bin/sh} HOME=\$home
while [ \$# -gt 0 ]; do case "\$1" in -[oplS]) shift 2 ;; -*) shift ;; *) break ;; esac; done
host=\$1
shift
[ "\${1-}" = -- ] && shift
echo "\$host" >>"$work/hosts/logins"
cd "$work/hosts/\$host" && exec bash -c "\$*"
SSH
chmod +x "$work/bin/ssh"
played_on_both() {
  for host in host1 host2; do
    grep -qx "$host" "$work/hosts/logins" || fail "no shard was played on $host"
  done
  rm -f -- "$work/hosts/logins"
}
# Sharing the results folder with this machine (these hosts do: they are folders of it).
rm -rf -- "$work/results"
PARALLEL_SSH=$work/bin/ssh run_guide_command "$shared_run" >"$work/printed"
whole "$work/printed"
played_on_both
lap "two hosts (shared folder)"
# Not sharing it: the records come back, nothing is left on the hosts.
rm -rf -- "$work/results"
PARALLEL_SSH=$work/bin/ssh run_guide_command "$hosts_run" >"$work/printed"
whole "$work/printed"
played_on_both
for host in host1 host2; do
  [ -z "$(find "$work/hosts/$host" -name 'shard*')" ] || fail "$host kept the shard's files: $(find "$work/hosts/$host")"
done
lap "two hosts (--return)"
# This machine among hosts without a shared folder: GNU parallel copies nothing back from it, so
# it plays its shards in the results folder itself.
rm -rf -- "$work/results"
# shellcheck disable=SC2086
(cd "$work" && PARALLEL_SSH=$work/bin/ssh scripts/cluster/parallel-tournament.sh -S :,host1 --return --shards 3 \
   --results results -- $options) >"$work/printed"
whole "$work/printed"
grep -qx host1 "$work/hosts/logins" || fail "no shard was played on host1"
rm -f -- "$work/hosts/logins"
[ -z "$(find "$work/hosts/host1" -name 'shard*')" ] || fail "host1 kept the shard's files: $(find "$work/hosts/host1")"
# Every shard's log tells its progress as it goes, whole lines into a file.
for k in 1 2 3; do
  grep -q '^progress: 0/[0-9]* matches, ' "$work/results/shard$k.log" ||
    fail "shard $k's log has no progress line: $(head -3 "$work/results/shard$k.log")"
done
lap "this machine and a host (--return)"

# --- options passed on as they are, whatever they hold ----------------------------------------------
# An arena file whose name has a blank, quotes and a dollar sign, on the hosts and here.
arena="$work/it's a \"maze\" for \$HOME.txt"
cp "$SOURCE_DIR/arenas/cross.txt" "$arena"
"$PROGRAM" --teams KWS,VL --arena-file "$arena" --seeds 2 --no-progress --json "$work/single.json" >"$work/single.txt"
for hosts in "" "-S host1,host2 --return"; do
  rm -rf -- "$work/results"
  # shellcheck disable=SC2086
  (cd "$work" && PARALLEL_SSH=$work/bin/ssh scripts/cluster/parallel-tournament.sh $hosts --shards 2 --results results \
     -- --teams KWS,VL --arena-file "$arena" --seeds 2) >"$work/printed"
  whole "$work/printed" 2
done
lap "a strange arena file name"

# --- options that glim-tournament refuses: told before any shard is played -------------------------
rm -rf -- "$work/results"
status=0
(cd "$work" && scripts/cluster/parallel-tournament.sh --shards 2 --results results -- --teams KWS,XX) \
  >"$work/printed" 2>"$work/said" || status=$?
[ $status -eq 2 ] || fail "a refused option: status $status, expected 2"
[ ! -s "$work/printed" ] && [ ! -e "$work/results" ] || fail "a refused option: a table was printed or results written"
[ "$(wc -l <"$work/said")" -eq 1 ] &&
  grep -qF "parallel-tournament: glim-tournament: unknown team 'XX'; known: " "$work/said" &&
  grep -qF "; nothing was started" "$work/said" ||
  fail "a refused option: the wrapper said $(cat "$work/said")"

# --- a records file of another run: told before anything is played, the file left as it was ------
rm -rf -- "$work/results"
mkdir -p "$work/results"
cp "$work/single.json" "$work/results/shard1.json"
status=0
(cd "$work" && scripts/cluster/parallel-tournament.sh --shards 2 --results results -- --teams KWS,VL --arena-file "$arena" \
   --seeds 2) >"$work/printed" 2>"$work/said" || status=$?
[ $status -eq 2 ] && [ "$(wc -l <"$work/said")" -eq 1 ] &&
  grep -qF "parallel-tournament: glim-tournament: --resume: '$work/results/shard1.json' holds the records of another run (shard 1/1 and 1/2); give the options it was played with; nothing was started" "$work/said" ||
  fail "a file of another run: status $status, the wrapper said $(cat "$work/said")"
cmp -s "$work/single.json" "$work/results/shard1.json" || fail "a file of another run was changed"
[ ! -e "$work/results/shard2.log" ] || fail "a file of another run: a shard was played"

# --- a shard that fails as it plays (the first file is of this run, the second is not) -------------
rm -rf -- "$work/results"
mkdir -p "$work/results"
"$PROGRAM" --teams KWS,VL --arena-file "$arena" --seeds 2 --shard 1/2 --no-progress --json "$work/results/shard1.json" >/dev/null
cp "$work/single.json" "$work/results/shard2.json"
status=0
(cd "$work" && scripts/cluster/parallel-tournament.sh --shards 2 --results results -- --teams KWS,VL --arena-file "$arena" \
   --seeds 2) >"$work/printed" 2>"$work/said" || status=$?
[ $status -eq 2 ] || fail "a failing shard: status $status, expected 2"
grep -qF "parallel-tournament: shards 2 of 2 failed; shard 2 said: glim-tournament: --resume: '$work/results/shard2.json' holds the records of another run" "$work/said" ||
  fail "a failing shard: the wrapper said $(cat "$work/said")"

# --- relative paths in the options name what they name where the command was typed -----------------
ln -s "$SOURCE_DIR/arenas" "$work/arenas"
(cd "$work" && "$PROGRAM" --teams KWS,VL --arena-file arenas/cross.txt --seeds 2 --no-progress --json single.json >single.txt)
rm -rf -- "$work/results"
(cd "$work" && scripts/cluster/parallel-tournament.sh --shards 2 --results results -- --teams KWS,VL \
   --arena-file arenas/cross.txt --seeds 2) >"$work/printed" || fail "relative paths: $(tail -n 3 "$work"/results/shard*.log)"
whole "$work/printed" 2

# --- a host that runs nothing but says all went well: the wrapper says so ---------------------------
printf '#!/bin/sh\nexit 0\n' >"$work/bin/ssh"
rm -rf -- "$work/results"
status=0
(cd "$work" && PARALLEL_SSH=$work/bin/ssh scripts/cluster/parallel-tournament.sh -S host1 --shards 2 --results results \
   -- --teams KWS,VL) >"$work/printed" 2>"$work/said" || status=$?
[ $status -eq 2 ] && [ ! -s "$work/printed" ] || fail "shards that ran nowhere: status $status, or a table was printed"
grep -qF "parallel-tournament: shards 1,2 of 2 wrote no log, although GNU parallel says they ended well" "$work/said" ||
  fail "shards that ran nowhere: the wrapper said $(cat "$work/said")"

echo "parallel: the printed table and the records of the shards equal the single run, on this machine and on two hosts"
echo "times: $laps"
