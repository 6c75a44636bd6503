import os

from conan import ConanFile
from conan.tools.cmake import CMake, CMakeDeps, CMakeToolchain, cmake_layout
from conan.tools.files import copy, get, load

# What a build of this checkout takes from the tree around the recipe.
CHECKOUT_SOURCES = ("CMakeLists.txt", "VERSION", "LICENSE", "cmake/*", "ferrox/*", "logservice/*",
                    "doc/*", "schema/*")


class FerroxConan(ConanFile):
    name = "ferrox"
    description = ("Component factory generator for tavorin modules (ferrox, a build tool "
                   "with its CMake function) and quillet, the shared LogService library")
    license = "proprietary"
    topics = ("code-generator", "tavorin")
    settings = "os", "arch", "compiler", "build_type"
    exports = ("VERSION",)

    def set_version(self):
        self.version = self.version or load(self, os.path.join(self.recipe_folder, "VERSION")).strip()

    # In a checkout the recipe builds the tree around it; a release's recipe
    # (scripts/release.sh) has a conandata.yml naming the release archive.
    def export_sources(self):
        if not self.conan_data:
            for pattern in CHECKOUT_SOURCES:
                copy(self, pattern, self.recipe_folder, self.export_sources_folder)

    def source(self):
        if self.conan_data:
            get(self, **self.conan_data["sources"][self.version], strip_root=True)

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
