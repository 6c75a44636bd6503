# An overlay port of the checkout it stands in. scripts/release.sh writes
# the registry's port from this file, with the release archive's download
# in place of the lines up to the mark; everything below it is shared.
get_filename_component(SOURCE_PATH "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
# ---- end of the source

# quillet exists to be one shared definition for every module, so it is a
# shared library in every triplet.
set(VCPKG_POLICY_DLLS_IN_STATIC_LIBRARY enabled)

vcpkg_cmake_configure(
    SOURCE_PATH "${SOURCE_PATH}"
    OPTIONS
        -DFERROX_BUILD_TESTS=OFF
        -DFERROX_INSTALL=ON
        -DFERROX_INSTALL_TOOLDIR=tools/${PORT}
)
vcpkg_cmake_install()

# ferrox is a host tool: tools/ferrox, where the exported target then
# points, and where vcpkg's toolchain looks for host tools.
vcpkg_copy_tools(TOOL_NAMES ferrox AUTO_CLEAN)
vcpkg_cmake_config_fixup(CONFIG_PATH lib/cmake/ferrox)
vcpkg_fixup_pkgconfig()

file(REMOVE_RECURSE
    "${CURRENT_PACKAGES_DIR}/debug/include"
    "${CURRENT_PACKAGES_DIR}/debug/share")
file(INSTALL "${CMAKE_CURRENT_LIST_DIR}/usage" DESTINATION "${CURRENT_PACKAGES_DIR}/share/${PORT}")
vcpkg_install_copyright(FILE_LIST "${SOURCE_PATH}/LICENSE")
