#!/usr/bin/env bash
# install-packages.sh [PACKAGE | --list FILE]...: installs the Debian
# packages named, and those of each list file, that are missing. A list
# holds a package a line, # comments, and "@FILE" lines that take in
# another list (relative to the list's own folder). nodejs and npm count as
# there when the machine has an npm of its own on PATH.
set -euo pipefail
# shellcheck source=scripts/helpers.sh
. "$(dirname "$0")/helpers.sh"

wanted=()
read_list() {  # file
  local line folder
  [ -f "$1" ] || { echo "install-packages.sh: no package list $1" >&2; exit 2; }
  folder=$(dirname "$1")
  while read -r line; do
    line=${line%%#*}
    line=${line//[[:space:]]/}
    case $line in
      "") ;;
      @*) read_list "$folder/${line:1}" ;;
      *) wanted+=("$line") ;;
    esac
  done < "$1"
}
while [ $# -gt 0 ]; do
  case $1 in
    --list) read_list "$2"; shift 2 ;;
    *) wanted+=("$1"); shift ;;
  esac
done

# Parts that run at once install one at a time, and apt waits for another
# client's lock rather than failing.
hold_lock apt
missing=()
declare -A seen=()
for package in "${wanted[@]}"; do
  [ -z "${seen[$package]:-}" ] || continue
  seen[$package]=1
  case $package in nodejs | npm) command -v npm > /dev/null && continue ;; esac
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep 'ok installed' > /dev/null || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
# A package of another architecture (libjsoncpp-dev:arm64, for a cross
# build) needs that architecture added first.
for package in "${missing[@]}"; do
  case $package in
    *:*)
      foreign=${package##*:}
      dpkg --print-foreign-architectures | grep -x "$foreign" > /dev/null ||
        $sudo dpkg --add-architecture "$foreign" ;;
  esac
done
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
