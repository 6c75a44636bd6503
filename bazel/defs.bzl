"""ferrox_factories, the rule that runs ferrox, and ferrox_module, a module's
shared library with its generated factories."""

load("@rules_cc//cc:defs.bzl", "cc_binary", "cc_library")

def _ferrox_factories_impl(ctx):
    out = ctx.outputs.out
    args = ctx.actions.args()
    args.add("--manifest", ctx.file.manifest)
    args.add("--out-file", out)
    args.add("--include-headers")
    args.add_all(ctx.attr.headers)
    ctx.actions.run(
        executable = ctx.executable.ferrox,
        arguments = [args],
        inputs = [ctx.file.manifest],
        outputs = [out],
        mnemonic = "FerroxFactories",
        progress_message = "Generating component factories of %s" % ctx.label,
    )
    return [DefaultInfo(files = depset([out]))]

ferrox_factories = rule(
    implementation = _ferrox_factories_impl,
    doc = "Generates the component factories of a manifest into out. The " +
          "generated source includes each of headers by name.",
    attrs = {
        "manifest": attr.label(allow_single_file = [".json"], mandatory = True),
        "headers": attr.string_list(mandatory = True, allow_empty = False),
        "out": attr.output(mandatory = True),
        "ferrox": attr.label(
            default = Label("//:ferrox"),
            executable = True,
            cfg = "exec",
            doc = "The ferrox to run, built for the machine that runs the build.",
        ),
    },
)

def ferrox_module(name, manifest, headers, srcs = [], hdrs = [], deps = [], copts = [],
                  linkopts = [], **kwargs):
    """The shared library <name>.so of a module: its sources and headers, and
    the factories generated from its manifest, compiled with the module's
    copts but without the warnings for functions with no earlier declaration
    (its exported functions have none). Further arguments go to the
    cc_binary of the library.

    headers are the names the generated source includes, as written there;
    hdrs, deps or both must provide them and the framework's headers, and
    hdrs are found by bare name from the module's package.
    """
    ferrox_factories(
        name = name + "_factories",
        manifest = manifest,
        headers = headers,
        out = name + "_factories.cpp",
    )
    cc_library(
        name = name + "_sources",
        srcs = srcs,
        hdrs = hdrs,
        includes = ["."],
        copts = copts,
        deps = deps,
        alwayslink = True,
    )
    cc_library(
        name = name + "_generated",
        srcs = [name + "_factories.cpp"],
        copts = copts + select({
            str(Label("//bazel:clang")): ["-Wno-missing-prototypes"],
            # GCC's name, which clang takes without complaint: a toolchain
            # configured by Bazel 4 calls either compiler "compiler".
            "//conditions:default": ["-Wno-missing-declarations"],
        }),
        deps = [name + "_sources"] + deps,
        alwayslink = True,
    )
    cc_binary(
        name = name + ".so",
        linkshared = True,
        linkopts = linkopts,
        deps = [name + "_generated"],
        **kwargs
    )
