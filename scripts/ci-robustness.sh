#!/usr/bin/env bash
# Robustness checks for CI, each of which fails the script on any finding:
#   1. fuzz build (clang, libFuzzer, ASan + UBSan) and a short run of every fuzz target;
#   2. sanitizer build (ASan + UBSan) of glim and the robustness tests; those tests, then the sweep
#      of every pairing of the built teams on the four arenas with three game numbers, then the
#      whole-match tests (reports against their pinned digests, team memories after every call);
#   3. valgrind memcheck of three whole matches of the release program: no errors, nothing
#      definitely or indirectly lost;
#   4. peak resident memory of a headless match of every pairing on every arena under 32 MiB;
#   5. a build that leaves a team out (GLIM_SKIP_TEAMS=dh) configures, builds and plays.
# Figures and how to reproduce them one by one: docs/robustness.md.
#
#   scripts/ci-robustness.sh                 everything
#   FUZZ_SECONDS=5 JOBS=2 scripts/ci-robustness.sh
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-5}
RSS_LIMIT_KB=$((32 * 1024))
HEADLESS="dontShowGUI,realRandom=FALSE,dontPushEnterToFinish"

step() { printf '\n== %s (%s)\n' "$1" "$(date -u +%T)"; }

# What this script needs beyond the project's own packages (scripts/setup.sh).
need=(clang libclang-rt-14-dev valgrind time)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

start=$(date +%s)

step "fuzz build"
cmake -S . -B build/ci-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DGLIM_FUZZ=ON -DGLIM_BUILD_BENCH=OFF -DGLIM_FUZZ_SHORT_SECONDS="$FUZZ_SECONDS" >/dev/null
cmake --build build/ci-fuzz --target glim_fuzz_targets -j "$JOBS"
step "short fuzz runs (${FUZZ_SECONDS} s each)"
ctest --test-dir build/ci-fuzz -L fuzz --output-on-failure

step "sanitizer build"
cmake -S . -B build/ci-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DGLIM_BUILD_BENCH=OFF >/dev/null
cmake --build build/ci-asan --target glim glim_tests_robustness glim_tests_invariants glim_tests_matches -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
step "robustness tests under the sanitizers"
./build/ci-asan/tests/glim_tests_robustness --gtest_filter=-SanitizerSweep.* </dev/null
step "sanitizer sweep: every pairing, four arenas, three game numbers"
GLIM_SWEEP=all ./build/ci-asan/tests/glim_tests_robustness --gtest_filter=SanitizerSweep.* </dev/null
step "whole matches under the sanitizers: the reports as pinned, the team memories after every call"
ctest --test-dir build/ci-asan -L 'match|invariants' -j "$JOBS" --output-on-failure </dev/null
unset ASAN_OPTIONS UBSAN_OPTIONS

glim=./build/release/glim   # built by `make test`, which CI runs first
if [ ! -x "$glim" ]; then
  step "release build"
  cmake -S . -B build/ci-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCH=OFF >/dev/null
  cmake --build build/ci-release --target glim -j "$JOBS"
  glim=./build/ci-release/glim
fi

step "valgrind memcheck of three whole matches"
for match in "1 7 1" "3 6 0" "8 5 3"; do
  # shellcheck disable=SC2086
  GLIM_MODE=$HEADLESS valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect "$glim" $match </dev/null >/dev/null
  echo "glim $match: no errors, nothing definitely or indirectly lost"
done

step "peak resident memory of every pairing on every arena"
teams=$(seq 0 8)
worst=0
worst_match=""
for w in $teams; do
  for b in $teams; do
    for a in 0 1 2 3; do
      kb=$(GLIM_MODE=$HEADLESS /usr/bin/time -f %M "$glim" "$w" "$b" "$a" </dev/null 2>&1 >/dev/null | tail -n 1)
      if [ "$kb" -gt "$worst" ]; then worst=$kb; worst_match="$w $b $a"; fi
      if [ "$kb" -ge "$RSS_LIMIT_KB" ]; then
        echo "glim $w $b $a: peak resident memory $kb KiB, over the ceiling of $RSS_LIMIT_KB KiB" >&2
        exit 1
      fi
    done
  done
done
echo "largest peak resident memory: $worst KiB (glim $worst_match), ceiling $RSS_LIMIT_KB KiB"

step "a build without one team (GLIM_SKIP_TEAMS=dh) configures, builds and plays"
cmake -S . -B build/ci-skip-dh -G Ninja -DCMAKE_BUILD_TYPE=Release -DGLIM_SKIP_TEAMS=dh -DGLIM_BUILD_TESTS=OFF \
  -DGLIM_BUILD_BENCH=OFF >/dev/null
cmake --build build/ci-skip-dh --target glim glim-tournament -j "$JOBS"
GLIM_MODE=$HEADLESS ./build/ci-skip-dh/glim 3 6 2 </dev/null | grep -q '^Time : ' ||
  { echo "the build without DH does not play" >&2; exit 1; }
GLIM_MODE=$HEADLESS ./build/ci-skip-dh/glim 8 6 2 </dev/null | grep -qx 'Invalid white team!!' ||
  { echo "the build without DH accepts its code" >&2; exit 1; }
./build/ci-skip-dh/glim-tournament --arenas 0 --teams KWR,RV --no-progress -j "$JOBS" | grep -q 'The Rovalders' ||
  { echo "the build without DH plays no tournament" >&2; exit 1; }
echo "without DH: glim plays, refuses code 8, and the tournament runs"

printf '\nrobustness checks passed in %d s\n' "$(($(date +%s) - start))"
