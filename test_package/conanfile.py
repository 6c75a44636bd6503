import os
import shutil
import tempfile

from conan import ConanFile
from conan.tools.build import can_run
from conan.tools.cmake import CMake, CMakeToolchain, cmake_layout


class FerroxTestConan(ConanFile):
    settings = "os", "arch", "compiler", "build_type"
    generators = "VirtualRunEnv"

    def requirements(self):
        self.requires(self.tested_reference_str)

    def build_requirements(self):
        self.tool_requires(self.tested_reference_str)

    def layout(self):
        # conan create leaves nothing beside the recipe (a release's dist/):
        # the test build goes to a temporary folder, removed after the test,
        # unless tools.cmake.cmake_layout:test_folder names one.
        self._scratch = None
        if not self.conf.get("tools.cmake.cmake_layout:test_folder"):
            self._scratch = tempfile.mkdtemp(prefix="ferrox-test-package-")
        cmake_layout(self, build_folder=self._scratch or "build")

    def generate(self):
        toolchain = CMakeToolchain(self)
        # No CMakeUserPresets.json beside the recipe either.
        toolchain.user_presets_path = False
        toolchain.generate()

    def build(self):
        cmake = CMake(self)
        cmake.configure()
        cmake.build()

    def test(self):
        if can_run(self):
            self.run(os.path.join(self.cpp.build.bindir, "greeter", "greeter_host"), env="conanrun")
        if self._scratch:
            shutil.rmtree(self._scratch, ignore_errors=True)
