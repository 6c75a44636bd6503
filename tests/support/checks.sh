# Shell helpers of the checks that build as users do (package, Bazel, cache,
# vcpkg, Conan), sourced by them. work, source and framework are set by the
# script that sources this, where it uses them.

fail() { echo "FAIL: $*"; exit 1; }

# The README's snippet between "<!-- NAME -->" and "<!-- end -->", as a
# reader copies it.
readme_snippet() {  # README, name
  sed -n "/^<!-- $2 -->\$/,/^<!-- end -->\$/p" "$1" | sed '1d;$d;s/^    //'
}

# The example's find_package replaced by the README's snippet of that name.
use_readme_find_package() {  # README, the example's CMakeLists.txt, snippet name
  python3 - "$2" "$(readme_snippet "$1" "$3")" <<'PY'
import sys
path, snippet = sys.argv[1], sys.argv[2]
text = open(path).read()
old = "find_package(ferrox 1.0 REQUIRED)"
assert old in text
open(path, "w").write(text.replace(old, snippet))
PY
}

# What a build did: the modules it generated and the objects it compiled.
generated() { sed -n 's/.*Generating component factories of \(.*\)$/\1/p' <<<"$1" | LC_ALL=C sort | xargs; }
compiled() { sed -n 's/.*Building CXX object \([^ ]*\).*/\1/p' <<<"$1" | LC_ALL=C sort | xargs; }
expect_work() {  # title, build log, generated modules, compiled objects
  [ "$(generated "$2")" = "$3" ] || fail "$1: generated '$(generated "$2")', not '$3': $2"
  [ "$(compiled "$2")" = "$4" ] || fail "$1: compiled '$(compiled "$2")', not '$4': $2"
}

# Configure as strict CI does: any diagnostic of CMake's (a warning, a
# deprecation, an error) fails the check, whichever CMake runs. Consumer
# projects are checked for uninitialized variables too.
configure() {  # source, binary dir, generator, extra arguments
  bash "$source/scripts/strict-configure.sh" -S "$1" -B "$2" -G "$3" \
    -DTAVORIN_INCLUDE_DIR="$framework" --warn-uninitialized "${@:4}" \
    > "$work/configure.log" 2>&1 || fail "configure of $1: $(cat "$work/configure.log")"
}

# The consumer's host loads each of its modules (in dir) and builds what
# their factories declare.
expect_modules_load() {  # host, alpha's folder, beta's folder
  local output
  output=$("$1" "$2/alpha.so" alpha_Echo && "$1" "$3/beta.so" beta_Shout) ||
    fail "host failed: $output"
  grep -q "^alpha_Echo: impl=alpha::Echo services=\[alpha::IEcho\]" <<<"$output" &&
    grep -q "^beta_Shout: impl=beta::Shout services=\[beta::IShout\]" <<<"$output" ||
    fail "host printed: $output"
}

# Copies the tree as it stands, what git tracks and what it would add, as a
# clean checkout of it would be; a tree outside git (an unpacked source
# package) whole.
copy_tree() {  # source, destination
  mkdir -p "$2"
  if [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" != "$(cd "$1" && pwd -P)" ]; then
    cp -a "$1/." "$2"
    return
  fi
  (cd "$1" && git ls-files -co --exclude-standard -z | xargs -0 -I{} sh -c \
    '[ -f "$1" ] && cp --parents "$1" "$2" || true' _ {} "$2")
}

# The example module as a package manager's user builds it: its factories
# are the bytes of a plain build, its host loads it, and a bad manifest
# fails the next build with ferrox's own message.
expect_example_module() {  # title, example's folder, build folder, reference factories
  local title=$1 dir=$2 build=$3 reference=$4 log output
  log=$(cmake --build "$build" -j2 2>&1) || fail "$title: build: $log"
  cmp "$reference" "$build/greeter_factories.cpp" || fail "$title: the factories differ from a plain build's"
  output=$("$build/greeter_host") || fail "$title: host failed: $output"
  grep -q "demo_Greeter: impl=demo::Greeter services=\[demo::IGreeter,demo::IPolite\]" <<<"$output" ||
    fail "$title: greeter host printed: $output"
  sleep 1  # a coarse file clock must see the edit as newer
  sed -i 's/"demo::Greeter"/""/' "$dir/greeter.manifest.json"
  if log=$(cmake --build "$build" 2>&1); then fail "$title: a bad manifest built"; fi
  grep -q "Invalid value for the name 'implementation-class'. Expected non-empty string" <<<"$log" ||
    fail "$title: a bad manifest failed otherwise: $log"
  echo "$title: factories identical, module loads, bad manifest refused with ferrox's message"
}

# The example's factories from a plain build of this tree: the bytes every
# road must give.
reference_factories() {  # output file
  local build=$source/build/reference
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERROX_BUILD_TESTS=OFF > /dev/null
  cmake --build "$build" -j2 --target ferrox > /dev/null
  "$build/ferrox/driver/ferrox" --manifest "$source/examples/greeter/greeter.manifest.json" \
    --out-file "$1" --include-headers Greeter.hpp Plain.hpp
}
