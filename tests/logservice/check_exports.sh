#!/usr/bin/env bash
# The library's dynamic symbol table must hold LogService's members, vtable
# and type information, and nothing else of its own.
set -euo pipefail
library=$1
expected='tavorin::logservice::LogService::LogService()
tavorin::logservice::LogService::LogService()
tavorin::logservice::LogService::LogService(tavorin::logservice::LogService const&)
tavorin::logservice::LogService::LogService(tavorin::logservice::LogService const&)
tavorin::logservice::LogService::operator=(tavorin::logservice::LogService const&)
tavorin::logservice::LogService::~LogService()
tavorin::logservice::LogService::~LogService()
tavorin::logservice::LogService::~LogService()
typeinfo for tavorin::logservice::LogService
typeinfo name for tavorin::logservice::LogService
vtable for tavorin::logservice::LogService'
actual=$(nm -DC --defined-only "$library" | sed -E 's/^[0-9a-f]+ [A-Za-z] //' | LC_ALL=C sort)
expected=$(printf '%s\n' "$expected" | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  exit 1
fi
soname=$(objdump -p "$library" | awk '/SONAME/ {print $2}')
[ "$soname" = "libquillet.so.1" ] || { echo "SONAME is '$soname'"; exit 1; }
echo "exports and SONAME as expected"
