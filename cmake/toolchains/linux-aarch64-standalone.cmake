# Linux on aarch64 with Debian's cross compiler, programs linked with the
# C++ runtime inside them, as linux-standalone.cmake does for x86-64.
set(FERROX_CROSS_TRIPLET aarch64-linux-gnu)
set(FERROX_CROSS_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
