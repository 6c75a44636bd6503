# Conan 2 from its pinned source under Debian's Python, sourced by the Conan
# checks: conan runs it; conan_home <folder> makes a Conan home there (and
# exports it as CONAN_HOME) with no remote, JsonCpp's source in its download
# cache under the sha256 ConanCenter's recipe pins, a detected profile and
# ConanCenter's JsonCpp recipe exported as it is.
conan_setup() {  # source tree
  local source=$1
  . "$source/scripts/build-vendored.sh"
  bash "$source/scripts/install-packages.sh" python3-requests python3-urllib3 python3-colorama \
    python3-yaml python3-patch-ng python3-fasteners python3-distro python3-jinja2 python3-dateutil \
    cmake make g++ git pkg-config >&2
  conan_deps=$source/build/deps
  unpack_vendored conan-2.8.1.tar.gz "$conan_deps/conan-2.8.1"
  unpack_vendored conan-center-index-jsoncpp.tar.gz "$conan_deps/conan-center-jsoncpp"
  conan_jsoncpp_archive=$(vendored_archive jsoncpp-1.9.6.tar.gz)
}

conan() { PYTHONPATH=$conan_deps/conan-2.8.1 /usr/bin/python3 -c 'from conans.conan import run; run()' "$@"; }

conan_home() {  # folder
  export CONAN_HOME=$1
  mkdir -p "$CONAN_HOME/download-cache/s"
  echo '{"remotes": []}' > "$CONAN_HOME/remotes.json"
  local sum
  sum=$(sha256sum < "$conan_jsoncpp_archive" | cut -d' ' -f1)
  grep -q "sha256: $sum" "$conan_deps/conan-center-jsoncpp/recipes/jsoncpp/all/conandata.yml" ||
    fail "the pinned JsonCpp 1.9.6 is not the archive ConanCenter's recipe pins"
  cp "$conan_jsoncpp_archive" "$CONAN_HOME/download-cache/s/$sum"
  echo "core.sources:download_cache=$CONAN_HOME/download-cache" > "$CONAN_HOME/global.conf"
  conan profile detect > /dev/null 2>&1
  local log
  log=$(conan export "$conan_deps/conan-center-jsoncpp/recipes/jsoncpp/all" --version 1.9.6 2>&1) ||
    fail "conan export of ConanCenter's JsonCpp recipe: $log"
}
