import os

from conan import ConanFile
from conan.tools.cmake import CMake, CMakeDeps, CMakeToolchain, cmake_layout
from conan.tools.files import copy


class FerroxConan(ConanFile):
    name = "ferrox"
    version = "1.0.0"
    description = ("Component factory generator for tavorin modules (ferrox, a build tool "
                   "with its CMake function) and quillet, the shared LogService library")
    license = "proprietary"
    topics = ("code-generator", "tavorin")
    settings = "os", "arch", "compiler", "build_type"
    exports_sources = ("CMakeLists.txt", "LICENSE", "cmake/*", "ferrox/*", "logservice/*",
                       "doc/*", "schema/*")

    def layout(self):
        cmake_layout(self)

    def requirements(self):
        self.requires("jsoncpp/1.9.6")

    def generate(self):
        toolchain = CMakeToolchain(self)
        toolchain.cache_variables["FERROX_BUILD_TESTS"] = False
        toolchain.cache_variables["FERROX_INSTALL"] = True
        toolchain.generate()
        CMakeDeps(self).generate()

    def build(self):
        cmake = CMake(self)
        cmake.configure()
        cmake.build()

    def package(self):
        copy(self, "LICENSE", self.source_folder, os.path.join(self.package_folder, "licenses"))
        CMake(self).install()

    def package_info(self):
        # Consumers get the package's own CMake files, as a plain install
        # gives them: ferrox_add_factories and the imported targets
        # ferrox::ferrox and ferrox::quillet, which files generated from
        # cpp_info could not carry.
        self.cpp_info.set_property("cmake_find_mode", "none")
        self.cpp_info.builddirs = [os.path.join("lib", "cmake", "ferrox")]
        self.cpp_info.set_property("pkg_config_name", "quillet")
        self.cpp_info.libs = ["quillet"]
        self.cpp_info.bindirs = ["bin"]
