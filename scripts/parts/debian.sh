#!/usr/bin/env bash
# The debian part: the Debian packages of this tree built, checked by
# lintian, installed, used and removed.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tests/package/check_debian.sh .
