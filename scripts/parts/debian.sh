#!/usr/bin/env bash
# part: the Debian packages built, checked by lintian, installed, used and removed
# The debian part: the Debian packages of this tree built, checked by
# lintian, installed, used and removed.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/debian.packages >&2
bash tests/package/check_debian.sh .
