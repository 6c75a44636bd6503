#!/usr/bin/env bash
# next-version.sh VERSION [--date YYYY-MM-DD]: starts VERSION, dated the day
# given (default today, UTC): writes VERSION, the port's and the manual
# page's version, the README's, a new section of CHANGELOG.md to be written
# and the matching debian/changelog entry, so that check-version.sh passes.
# scripts/release.sh refuses the version until its section is written.
# The Debian entry is signed as the last one was, or as DEBFULLNAME and
# DEBEMAIL say.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/next-version.sh VERSION [--date YYYY-MM-DD]" >&2; exit 2; }
refuse() { echo "next-version: $*" >&2; exit 1; }
[ $# -ge 1 ] || usage
version=$1
shift
day=$(date -u +%F)
while [ $# -gt 0 ]; do
  case $1 in
    --date) [ $# -ge 2 ] || usage; day=$2; shift 2 ;;
    *) usage ;;
  esac
done
old=$(cat VERSION)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || refuse "'$version' is not MAJOR.MINOR.PATCH"
if ! [[ $day =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || ! date -u -d "$day" > /dev/null 2>&1; then
  refuse "'$day' is not a date (YYYY-MM-DD)"
fi
newest=$(printf '%s\n%s\n' "$old" "$version" | sort -V | tail -1)
if [ "$version" = "$old" ] || [ "$newest" != "$version" ]; then refuse "$version does not follow $old"; fi
faults=$(bash scripts/check-version.sh 2>&1) || refuse "the version files disagree already: ${faults//$'\n'/; }"

python3 - "$old" "$version" "$day" <<'PY'
import json, os, re, subprocess, sys
from email.utils import format_datetime
from datetime import datetime, timezone

old, new, day = sys.argv[1:]


def edit(path, change):
    with open(path, encoding="utf-8") as held:
        text = held.read()
    changed = change(text)
    if changed == text:
        sys.exit("next-version: %s did not change" % path)
    with open(path, "w", encoding="utf-8") as out:
        out.write(changed)


edit("VERSION", lambda text: new + "\n")
edit("ports/ferrox/vcpkg.json",
     lambda text: re.sub(r'("version": )"%s"' % re.escape(old), r'\1"%s"' % new, text, count=1))
edit("doc/ferrox.1", lambda text: re.sub(r'^\.TH FERROX 1 "[^"]*" "ferrox [^"]*"',
                                         '.TH FERROX 1 "%s" "ferrox %s"' % (day, new), text,
                                         count=1, flags=re.M))
edit("README.md", lambda text: re.sub(r"(ferrox/|GIT_TAG v)%s\b" % re.escape(old),
                                      lambda m: m.group(1) + new, text))
section = "## %s (%s)\n\n%s\n\n" % (new, day, "- (what changed for module authors)")
edit("CHANGELOG.md", lambda text: re.sub(r"^## ", lambda m: section + m.group(0), text,
                                         count=1, flags=re.M))

with open("debian/changelog", encoding="utf-8") as held:
    debian = held.read()
signed = re.search(r"^ -- (.*?)  ", debian, re.M).group(1)
if os.environ.get("DEBFULLNAME") and os.environ.get("DEBEMAIL"):
    signed = "%s <%s>" % (os.environ["DEBFULLNAME"], os.environ["DEBEMAIL"])
when = datetime.strptime(day + " 12:00", "%Y-%m-%d %H:%M").replace(tzinfo=timezone.utc)
entry = ("ferrox (%s-1) unstable; urgency=medium\n\n"
         "  * New upstream release (CHANGELOG.md says what changed).\n\n"
         " -- %s  %s\n\n" % (new, signed, format_datetime(when)))
edit("debian/changelog", lambda text: entry + text)
PY
bash scripts/check-version.sh "$version"
echo "started $version ($day): write its section of CHANGELOG.md, then commit, tag v$version and release"
