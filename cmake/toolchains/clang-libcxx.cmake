# clang with LLVM's libc++, the standard library of macOS builds.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-stdlib=libc++")
# Debian 12's valgrind reads no DWARF 5, clang 14's default.
set(CMAKE_CXX_FLAGS_DEBUG_INIT "-g -gdwarf-4")
