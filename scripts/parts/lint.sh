#!/usr/bin/env bash
# part: shellcheck on every shell script (each exception with its reason on its line, none for a whole file), no pipe into `grep -q` (under `pipefail` its early exit fails the writer at random), and clang-format on the C++ (golden files aside)
# The lint part: shellcheck on every shell script of the tree, each
# exception with its reason on its line and none for a whole file, no pipe
# into grep -q, and the C++ in the format of .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-packages.sh --list scripts/parts/lint.packages >&2
. scripts/helpers.sh
# Shell scripts: *.sh, and whatever else starts with a shell's #! line.
mapfile -t shell < <(git ls-files -co --exclude-standard | while read -r file; do
  case $file in
    *.sh) echo "$file" ;;
    *) if [ -f "$file" ] && head -n1 "$file" | grep -E '^#!(/usr/bin/env (ba)?sh|/bin/(ba)?sh)$' > /dev/null; then
         echo "$file"
       fi ;;
  esac
done)
shellcheck -x "${shell[@]}" || fail "shellcheck found the above in ${#shell[@]} scripts"
echo "shellcheck: ${#shell[@]} scripts clean"
# An exception to shellcheck says why on its own line, and covers one
# command: one before a script's first command would cover it all.
python3 - "${shell[@]}" <<'PY' || fail "a shellcheck exception above lacks its reason or covers a whole file"
import re
import sys
bad = False
for path in sys.argv[1:]:
    commands = 0
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        text = line.strip()
        directive = re.match(r"#\s*shellcheck\s+disable=\S+(.*)$", text)
        if directive:
            if not re.match(r"\s+#\s*\S", directive.group(1)):
                print(f"{path}:{number}: no reason beside it: {text}")
                bad = True
            if commands == 0:
                print(f"{path}:{number}: before the first command, so for the whole file: {text}")
                bad = True
        elif text and not text.startswith("#"):
            commands += 1
sys.exit(1 if bad else 0)
PY
echo "shellcheck exceptions: each with its reason, none for a whole file"
# The table of parts in doc/testing.md is the parts' own "# part:" lines,
# in the order the test command starts them.
tick='`'
described=$(while read -r name; do
  [ -z "$name" ] || [ "${name:0:1}" = "#" ] ||
    echo "| ${tick}${name}${tick} | $(sed -n 's/^# part: //p' "scripts/parts/$name.sh") |"
done < scripts/parts/order.txt)
tabled=$(grep -E "^\| ${tick}[a-z0-9-]+${tick} \|" doc/testing.md)
if [ "$described" != "$tabled" ]; then
  diff <(echo "$described") <(echo "$tabled") || true
  fail "doc/testing.md's table of parts (>) is not the parts' descriptions (<)"
fi
for script in scripts/parts/*.sh; do
  grep -qx "$(basename "$script" .sh)" scripts/parts/order.txt ||
    fail "$script is not in scripts/parts/order.txt"
done
echo "doc/testing.md: the parts as they describe themselves"
# Each part installs its own list, so it runs alone on a fresh machine.
for script in scripts/parts/*.sh; do
  name=$(basename "$script" .sh)
  [ -f "scripts/parts/$name.packages" ] || fail "$script has no package list scripts/parts/$name.packages"
  grep -qF "bash scripts/install-packages.sh --list scripts/parts/$name.packages" "$script" ||
    fail "$script does not install scripts/parts/$name.packages"
done
echo "parts: each installs its own package list"
# Under pipefail, "producer | grep -q" fails at random: grep leaves at the
# first match and the producer's next write dies of SIGPIPE.
if grep -nE '(^|[^|])\|[[:space:]]*grep[[:space:]]+-[a-zA-Z]*q' "${shell[@]}" |
  grep -vE '^[^:]+:[0-9]+:[[:space:]]*#'; then
  fail "a pipe into grep -q above: send grep's output to /dev/null instead"
fi
# Golden files are ferrox's output, byte for byte, not sources to format.
mapfile -t sources < <(git ls-files -co --exclude-standard '*.cpp' '*.hpp' '*.h' | grep -v '/golden/')
clang-format --dry-run --Werror "${sources[@]}" || fail "the C++ above is not in .clang-format's format"
echo "clang-format: ${#sources[@]} files in format"
