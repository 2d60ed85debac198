#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Runs apt-get as root, or through sudo for another user.
#   scripts/setup.sh [--cluster]
# --cluster: also what the cluster tests need (Slurm with munge, GNU parallel, rsync).
set -euo pipefail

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
  python3
)
[ $cluster -eq 0 ] || packages+=(slurm-wlm munge parallel rsync)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
