"""The warnings the package test's modules are built with, as errors."""

STRICT_COPTS = [
    "-std=c++17",
    "-fvisibility=hidden",
    "-Wall",
    "-Wextra",
    "-Wmissing-declarations",
    "-Werror",
]
