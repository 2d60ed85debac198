#!/usr/bin/env bash
# The path of a team author, end to end, on the game as built in BUILD_DIR:
#  1. install the game into a temporary prefix (cmake --install);
#  2. build a copy of the example team as a project of its own, against the installed CMake
#     package, and run its own test (ctest);
#  3. build the team once more with nothing but g++ and the installed pkg-config file: the plugin
#     (Cflags) and the test program (Cflags and Libs), and run that test program;
#  4. play the plugin in a small tournament with the installed glim-tournament and check that the
#     standings name the team;
#  5. replay one of its matches, headless, with the command from the tournament's records;
#  6. the Python example from the installation: its own test with the installed kit, and a
#     tournament with the installed glim-tournament (which finds the kit beside itself).
# Every step must succeed; the first failure ends the script with its output shown.
#
# Usage: author-path.sh BUILD_DIR EXAMPLE_DIR TEAM_NAME
# The team's code is the example folder's name (the plugin is lib<folder>.so).
set -euo pipefail

build_dir=$(cd "$1" && pwd)
example_dir=$(cd "$2" && pwd)
name=$3
team=$(basename "$example_dir")

# The team is built with the game's own compiler and flags, so that it links with the installed
# library also when the game was built with sanitizers.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt" | head -n 1; }
cxx=$(cache_value CMAKE_CXX_COMPILER)
cxx=${cxx:-${CXX:-g++}}
cxxflags=$(cache_value CMAKE_CXX_FLAGS)
ldflags=$(cache_value CMAKE_EXE_LINKER_FLAGS)

work=$(mktemp -d "${TMPDIR:-/tmp}/glim-sdk.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

step() { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# Runs a command with its output kept in a log, shown only when it fails.
quietly() {
    local log=$work/step.log
    if ! "$@" >"$log" 2>&1 < /dev/null; then
        cat "$log" >&2
        fail "$*"
    fi
}

step "install the game into $prefix"
quietly cmake --install "$build_dir" --prefix "$prefix"
for f in bin/glim bin/glim-tournament lib/libglim.a include/glim/GLIMTeam.h include/glim/TeamKit.h \
         lib/cmake/GLIM/GLIMConfig.cmake lib/pkgconfig/glim.pc share/glim/arenas/duel.txt \
         share/doc/glim/docs/writing-a-team.md share/doc/glim/examples/$team/CMakeLists.txt; do
    [[ -e $prefix/$f ]] || fail "the installation lacks $f"
done

step "every link of the installed documents leads to an installed file"
# Links to other documents and files, relative to the document; web addresses and anchors aside.
broken=$(cd "$prefix/share/doc/glim" && find . -name '*.md' -print0 | xargs -0 perl -ne '
    while (/\]\(([^)\s]+)\)/g) {
        my $to = $1;
        next if $to =~ m{^(https?:|mailto:|#)};
        $to =~ s/#.*//;
        (my $dir = $ARGV) =~ s{[^/]*$}{};
        print "$ARGV: $to\n" unless -e "$dir$to";
    }')
[[ -z $broken ]] || fail "links of the installed documents lead nowhere:
$broken"

step "build the example team with its CMake package and run its test"
cp -r "$example_dir" "$work/$team"
rm -rf "$work/$team/build"
quietly cmake -S "$work/$team" -B "$work/$team/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
quietly cmake --build "$work/$team/build"
[[ -f $work/$team/build/lib$team.so ]] || fail "the CMake build made no lib$team.so"
quietly ctest --test-dir "$work/$team/build" --output-on-failure

step "build it again with pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
mkdir "$work/pc"
sources=()
tests=()
for f in "$work/$team"/*.cpp; do
    case $f in
        *Test.cpp) tests+=("$f") ;;
        *) sources+=("$f") ;;
    esac
done
# pkg-config's flags and the game's flags are lists of words.
# shellcheck disable=SC2046,SC2086
quietly "$cxx" $(pkg-config --cflags glim) $cxxflags -O2 -shared -fPIC -o "$work/pc/lib$team.so" "${sources[@]}"
# shellcheck disable=SC2046,SC2086
quietly "$cxx" $(pkg-config --cflags glim) $cxxflags -O2 -o "$work/pc/${team}_test" "${tests[@]}" "${sources[@]}" \
    $(pkg-config --libs glim) $ldflags
quietly "$work/pc/${team}_test"

step "play it in a tournament"
table=$work/table.txt
records=$work/records.csv
status=0
"$prefix/bin/glim-tournament" --plugin "$work/pc/lib$team.so" --teams "$team,KWR,VL" --arenas 1 \
    --no-progress --csv "$records" >"$table" 2>&1 </dev/null || status=$?
cat "$table"
[[ $status -eq 0 ]] || fail "the tournament ended with status $status"
grep -q "^ *[0-9][0-9]* $name  *$team " "$table" || fail "the standings do not name \"$name\""

step "replay one of its matches headless"
# The columns are found by their names in the header line.
replay=$(awk -F, -v team="$team" '
    NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
    $col["white"] == team && $col["black"] == "VL" { print $col["replay"]; exit }' "$records")
[[ $replay == "glim-tournament replay "* ]] || fail "no replay command in the records: '$replay'"
# shellcheck disable=SC2086
set -- ${replay#glim-tournament }
echo "glim-tournament $* --headless"
out=$work/replay.txt
status=0
"$prefix/bin/glim-tournament" "$@" --headless >"$out" 2>&1 </dev/null || status=$?
[[ $status -eq 0 ]] || { cat "$out" >&2; fail "the replay ended with status $status"; }
grep -q "^TURN 30$" "$out" || { cat "$out" >&2; fail "the replay did not play 30 turns"; }
grep -q "$name (WHITE) [0-9]* points against" "$out" || { cat "$out" >&2; fail "the replay's score line does not name \"$name\""; }
tail -n 3 "$out"

step "the Python path: the example's own test with the installed kit, then a tournament"
# The Debian python3, as on a team author's machine (a version manager's shim starts processes,
# which a team program may not).
py=$work/pypathfinders
cp -r "$prefix/share/glim/examples/python" "$py"
(cd "$py" && PYTHONPATH="$prefix/share/glim/python" quietly /usr/bin/python3 -m unittest test_pathfinders.py)
table=$work/pytable.txt
status=0
(cd "$py" && PATH=/usr/bin:/bin "$prefix/bin/glim-tournament" --program 'python3 pathfinders.py'=PYPF \
    --teams PYPF,KWS,VL,DH --arenas 1 --no-progress) >"$table" 2>&1 </dev/null || status=$?
cat "$table"
[[ $status -eq 0 ]] || fail "the tournament of the Python example ended with status $status"
grep -q "^ *[0-9][0-9]* The Python Pathfinders  *PYPF " "$table" || fail "the standings do not name The Python Pathfinders"
echo "OK: the author's path works"
