#!/usr/bin/env bash
# Speed figures: a whole headless, pseudo-random default match timed by hyperfine, then every
# benchmark program the build holds. `make bench` builds first; BUILD_DIR picks another build.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
if [ ! -x "$build/glim" ]; then
  echo "bench: no $build/glim; build it first (make build)" >&2
  exit 1
fi

export GLIM_MODE=dontShowGUI,realRandom=FALSE,dontPushEnterToFinish
hyperfine --warmup 10 --shell=none "$build/glim" </dev/null
unset GLIM_MODE

find "$build" -type f -perm -u+x -name '*bench*' ! -name '*.sh' | sort | while read -r program; do
  echo
  echo "== $program"
  "$program"
done

# The pages in a browser: a 10,000-match report, a trace into the viewer, playback.
if [ -x /usr/bin/chromium ] && [ -d viewer/node_modules/playwright-core ] && [ -d "$build/viewer-page" ]; then
  echo
  echo "== browser pages"
  node viewer/bench/bench.mjs --pages "$build/viewer-page" --tournament "$build/glim-tournament" \
    --trace viewer/tests/fixtures/kws-vl-arena1.trace --work "$build/viewer-bench"
fi
