"""The repositories ferrox's own targets need."""

def _system_jsoncpp_impl(rctx):
    include = rctx.path(rctx.attr.include_dir)
    if not include.get_child("json").get_child("reader.h").exists:
        fail("ferrox: no JsonCpp headers in %s (Debian: libjsoncpp-dev); " % include +
             "set include_dir to where json/reader.h is")
    rctx.symlink(include.get_child("json"), "include/json")
    rctx.file("BUILD.bazel", """load("@rules_cc//cc:defs.bzl", "cc_library")

cc_library(
    name = "jsoncpp",
    hdrs = glob(["include/json/*.h"]),
    includes = ["include"],
    linkopts = {linkopts},
    visibility = ["//visibility:public"],
)
""".format(linkopts = repr(rctx.attr.linkopts)))

# JsonCpp as the system installs it: its headers, and the library the
# linker finds.
ferrox_system_jsoncpp = repository_rule(
    implementation = _system_jsoncpp_impl,
    attrs = {
        "include_dir": attr.string(default = "/usr/include/jsoncpp"),
        "linkopts": attr.string_list(default = ["-ljsoncpp"]),
    },
    local = True,
)

def ferrox_dependencies():
    """Declares @ferrox_jsoncpp, the system's JsonCpp, unless it exists."""
    if not native.existing_rule("ferrox_jsoncpp"):
        ferrox_system_jsoncpp(name = "ferrox_jsoncpp")
