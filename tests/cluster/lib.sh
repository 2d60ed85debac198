# shellcheck shell=bash
# What the cluster tests share: the workspace (a folder in which the commands of the guide's
# "On a cluster" section run as the guide shows them), those commands, the comparison of records
# and the stopwatch. Sourced by slurm.sh and parallel.sh with SOURCE_DIR and PROGRAM set.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Skipped (status 77, shown as such by ctest) when what the test needs is not installed, unless
# GLIM_REQUIRE_CLUSTER=1 (CI) makes that a failure.
skip_unless() {
  local why=$1
  shift
  if ! "$@"; then
    [ "${GLIM_REQUIRE_CLUSTER:-0}" = 1 ] && fail "$why (GLIM_REQUIRE_CLUSTER=1: this must run here)"
    echo "SKIPPED: $why; scripts/setup.sh --cluster installs what it needs"
    exit 77
  fi
}

# The guide's section "On a cluster": its indented lines without their indentation, and an empty
# line for every other line.
guide_lines() {
  awk '/^## / { inside = ($0 == "## On a cluster") } inside && /^    / { print substr($0, 5); next }
       inside { print "" }' "$SOURCE_DIR/docs/tournaments.md"
}

# Runs a command in the workspace exactly as the guide's section shows it; a command that is not
# there is a fault of the test or of the guide.
run_guide_command() {
  guide_lines | grep -qxF -- "$1" || fail "the guide's \"On a cluster\" section does not show: $1"
  (cd "$work" && eval "$1")
}

# The lines the guide shows right after a command (its output), up to an empty line.
guide_output_of() {
  guide_lines | awk -v c="$1" 'found && $0 == "" { exit } found { print } $0 == c { found = 1 }'
}

# A workspace that looks like a checkout for the scripts: scripts/ of the source tree and the
# built program where the guide has it, build/release/glim-tournament.
make_workspace() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/glim-cluster.XXXXXX")
  mkdir -p "$work/build/release"
  ln -s "$SOURCE_DIR/scripts" "$work/scripts"
  ln -s "$PROGRAM" "$work/build/release/glim-tournament"
}

# The records of JSON record files, one line each in match order, without what may differ
# between two plays of the same match (its times) and between two runs (their date and shard).
records_of() {
  perl -MJSON::PP -e '
    my @all;
    for my $file (@ARGV) {
      open(my $in, "<", $file) or die "$file: $!\n";
      local $/;
      my $doc = JSON::PP->new->decode(<$in>);
      for my $r (@{$doc->{records}}) {
        delete $r->{seconds};
        delete $_->{medianUs}, delete $_->{slowestUs} for $r->{white}, $r->{black};
        push @all, $r;
      }
    }
    my $json = JSON::PP->new->canonical;
    print $json->encode($_), "\n" for sort { $a->{index} <=> $b->{index} } @all;' "$@"
}

# A printed table with the call times masked: the columns "Median us" and "Slowest us" hold the
# machine's times, which differ from run to run (as in the program's own tests, only where they
# hold a figure, so a shifted row still differs).
masked_table() {
  perl -ne '
    BEGIN { $cols = "  Median us  Slowest us"; $from = -1 }
    chomp;
    if ((my $at = index($_, $cols)) >= 0) { $from = $at }
    elsif ($_ eq "") { $from = -1 }
    elsif ($from >= 0 && length($_) >= $from + length($cols)) {
      my $n = length($cols);
      substr($_, $from, $n) = "#" x $n if substr($_, $from, $n) =~ /^[0-9. ]*$/;
    }
    print "$_\n";' "$1"
}

# Two printed tables are the same, the call times aside: TRUE or FALSE, with the difference on
# standard error when `-v` comes first.
same_table() {
  local verbose=
  if [ "$1" = -v ]; then verbose=1; shift; fi
  masked_table "$1" > "$work/table.a"
  masked_table "$2" > "$work/table.b"
  if [ -n "$verbose" ]; then diff "$work/table.a" "$work/table.b" >&2; else cmp -s "$work/table.a" "$work/table.b"; fi
}

# The shards' records equal those of the single run, match for match.
same_records() {
  local single=$1
  shift
  records_of "$single" > "$work/single.records"
  records_of "$@" > "$work/shards.records"
  [ -s "$work/single.records" ] || fail "the single run has no records"
  diff -u "$work/single.records" "$work/shards.records" >&2 ||
    fail "the shards' records differ from those of the single run"
}

# "index seconds" of every whole record line of a file (also of one whose run was stopped in the
# middle): a match played again would take other seconds.
timings_of() {
  perl -MJSON::PP -ne 'next unless /^\{"arena"/; s/,?\s*$//;
    my $r = eval { JSON::PP->new->decode($_) } or next; printf "%d %s\n", $r->{index}, $r->{seconds}' "$1" | sort
}

# Stopwatch: lap NAME prints the seconds since the previous lap.
lap_start=$(date +%s.%N)
laps=""
lap() {
  local now
  now=$(date +%s.%N)
  laps+="$(awk -v a="$lap_start" -v b="$now" -v n="$1" 'BEGIN { printf "%s %.1f s; ", n, b - a }')"
  lap_start=$now
}
