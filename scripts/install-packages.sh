#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
set -euo pipefail
# shellcheck source=scripts/helpers.sh
. "$(dirname "$0")/helpers.sh"
# Parts that run at once install one at a time, and apt waits for another
# client's lock rather than failing.
hold_lock apt
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep 'ok installed' > /dev/null || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  --no-install-recommends "${missing[@]}"
