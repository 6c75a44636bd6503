#!/usr/bin/env bash
# check_make_jobserver.sh <ferrox> <source tree>: ferrox in a GNU make build
# beside three other jobs, under -j4 and -j8, on a manifest large enough to
# be granted threads. In a recipe marked recursive it takes only the tokens
# that are free and gives each back: the build's jobs all finish and make
# finds no token lost. In a plain recipe, whose MAKEFLAGS names descriptors
# it was not handed, and in one that opened files under those numbers
# itself, it reads and writes none of them. Every run writes the bytes of a
# run on one thread.
set -euo pipefail
ferrox=$1 source=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 "$source/bench/make_manifest.py" 12000 > m.json
"$ferrox" --manifest m.json --out-file one.cpp --include-headers a.h
# The recipe's own files under the numbers make names; what ferrox read of
# the first shows in its offset afterwards.
cat > own.sh <<'SH'
set -eu
fds=$(echo "$MAKEFLAGS" | sed -n 's/.*--jobserver-auth=\([0-9]*\),\([0-9]*\).*/\1 \2/p')
read -r r w <<< "$fds"
eval "exec $r< m.json $w>> written.txt"
"$1" --manifest m.json --out-file own.cpp --include-headers a.h
sed -n 's/^pos:[[:space:]]*//p' "/proc/$$/fdinfo/$r" > offset.txt
SH
cat > Makefile <<'MK'
all: recursive.cpp plain.cpp own.cpp one two three
recursive.cpp:
	+"$(FERROX)" --manifest m.json --out-file $@ --include-headers a.h
plain.cpp:
	"$(FERROX)" --manifest m.json --out-file $@ --include-headers a.h
own.cpp:
	bash own.sh "$(FERROX)"
one two three:
	sleep 1
	touch $@
MK
for jobs in 4 8; do
  rm -f recursive.cpp plain.cpp own.cpp one two three written.txt offset.txt
  status=0
  make -j"$jobs" FERROX="$ferrox" > make.log 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "make -j$jobs: status $status: $(cat make.log)"
  ! grep -E "INTERNAL|jobserver|warning" make.log || fail "make -j$jobs lost or doubted tokens"
  for output in recursive plain own; do
    cmp -s one.cpp "$output.cpp" || fail "make -j$jobs: $output.cpp differs from a run on one thread"
  done
  [ "$(cat offset.txt)" = 0 ] || fail "make -j$jobs: ferrox read the recipe's own descriptor"
  [ ! -s written.txt ] || fail "make -j$jobs: ferrox wrote into the recipe's own descriptor"
  echo "make -j$jobs: every job done, no token lost, the same bytes"
done
