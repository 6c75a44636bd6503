# Linux on another processor with Debian's cross compilers
# (g++-<triplet>), its programs run through qemu-user. FERROX_CROSS_TRIPLET
# names the target (aarch64-linux-gnu, arm-linux-gnueabihf, s390x-linux-gnu,
# powerpc64le-linux-gnu, riscv64-linux-gnu) and FERROX_CROSS_QEMU the
# emulator's processor name (aarch64, arm, s390x, ppc64le, riscv64); both
# reach CMake's compiler checks, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FERROX_CROSS_TRIPLET FERROX_CROSS_QEMU)
if(NOT FERROX_CROSS_TRIPLET OR NOT FERROX_CROSS_QEMU)
  message(FATAL_ERROR "linux-cross.cmake: set FERROX_CROSS_TRIPLET and FERROX_CROSS_QEMU")
endif()
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${FERROX_CROSS_TRIPLET}")
set(CMAKE_C_COMPILER ${FERROX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FERROX_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${FERROX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# The target's programs find its loader and C library in the cross
# compiler's tree. The library path keeps them there: the loader reads the
# machine's own ld.so.cache, which lists the target's multiarch libraries
# where those are installed (libc6:arm64, say), and a loader of one build
# with a C library of another hangs in the first thread it starts.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${FERROX_CROSS_QEMU};-L;/usr/${FERROX_CROSS_TRIPLET};-E;LD_LIBRARY_PATH=/usr/${FERROX_CROSS_TRIPLET}/lib)
