# Linux with the machine's GCC, programs linked with the C++ runtime
# inside them, so the archive's ferrox runs where only the C library is.
# (quillet stays a plain shared library: a module shares its C++ runtime.)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
