#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Runs apt-get as root, or through sudo for another user.
#   scripts/setup.sh [--cluster]
# --cluster: also what the cluster tests need (Slurm with munge, GNU parallel, rsync).
# Then the npm packages of the browser tests (viewer/package-lock.json), with the machine's npm.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

cluster=0
for arg in "$@"; do
  case "$arg" in
    --cluster) cluster=1 ;;
    *) echo "setup: unknown option '$arg' (known: --cluster)" >&2; exit 2 ;;
  esac
done

packages=(
  make g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libcli11-dev nlohmann-json3-dev libssl-dev libseccomp-dev
  xvfb xdotool x11-utils imagemagick hyperfine
  clang libclang-rt-14-dev valgrind time
  chromium
  python3
)
# Node.js and npm for the browser tests: the machine's own when it has them, else Debian's.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
[ $cluster -eq 0 ] || packages+=(slurm-wlm munge parallel rsync)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "setup: missing packages (${missing[*]}); run this as root or install sudo" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver, exactly as the lock file pins it; again only when it changed. It
# drives Debian's chromium: no browser of its own is downloaded.
viewer="$root/viewer"
if ! cmp -s "$viewer/package-lock.json" "$viewer/node_modules/.glim-package-lock.json" 2>/dev/null; then
  echo "Installing the browser tests' npm packages (viewer/package-lock.json)"
  (cd "$viewer" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp "$viewer/package-lock.json" "$viewer/node_modules/.glim-package-lock.json"
fi
