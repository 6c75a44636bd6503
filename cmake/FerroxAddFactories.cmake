# ferrox_add_factories(<target> MANIFEST <file> HEADERS <header>...
#                      [OUTPUT <file>] [OUTPUT_VARIABLE <var>] [DEPENDS <file>...])
#
# Generates the component factories of <target> from its manifest and adds
# the generated source to the target. Call it in the directory that defines
# <target>.
#
#   OUTPUT           where the source goes, relative to the current binary
#                    directory (default <target>_factories.cpp); its folder
#                    is made as needed.
#   OUTPUT_VARIABLE  receives the source's absolute path.
#   DEPENDS          further files whose change reruns ferrox.
#
# The generated source includes each of HEADERS by name, so they are looked
# up from the calling source directory as well as from the target's include
# directories; the target itself must provide the framework's headers
# (tavorin/ServiceInterface.h, ServiceComponent/...).
#
# ferrox reruns when the manifest, a DEPENDS file or ferrox itself changes,
# but the source keeps its timestamp when its text comes out the same, so an
# edit that changes nothing generated (or a new ferrox) recompiles nothing.
#
# With Unix Makefiles, a generated source deleted by hand while its stamp
# (<source>.stamp) stays gives "No rule to make target": Makefiles keep no
# rule for a byproduct. Delete the stamp too, or touch the manifest, and
# build again.
#
# The generated source is compiled without the warnings for functions that
# have no earlier declaration (its exported functions have none); the
# target's own sources keep every warning it asks for.
#
# With CMake 3.31 or later the generation command is marked CODEGEN, so
# `cmake --build <dir> --target codegen` writes every module's factories
# (building an in-tree ferrox first) and compiles nothing else.
#
# When cross-compiling, FERROX_EXECUTABLE names a ferrox for the build host
# (a toolchain file may set it). Without it, CMAKE_CROSSCOMPILING_EMULATOR
# runs the target's ferrox, and without an emulator a `ferrox` is looked up
# on the build host (CMAKE_PROGRAM_PATH, CMAKE_PREFIX_PATH, PATH), never
# under the target's root path.

# A plain variable of that name, as a toolchain file sets it, must win over
# the cache entry; with policy CMP0126 OLD a cache set() would remove it.
if(NOT DEFINED FERROX_EXECUTABLE)
  set(FERROX_EXECUTABLE "" CACHE FILEPATH
    "ferrox to run at build time; set it to a host build when cross-compiling")
endif()

# The function keeps the policies it is tested with, whatever the including
# project's cmake_minimum_required says: a function runs under the policies
# in force where it was defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.16...4.3)

function(ferrox_add_factories target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MANIFEST;OUTPUT;OUTPUT_VARIABLE" "HEADERS;DEPENDS")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "ferrox_add_factories: '${target}' is not a target")
  endif()
  if(NOT ARG_MANIFEST OR NOT ARG_HEADERS)
    message(FATAL_ERROR "ferrox_add_factories: MANIFEST and HEADERS are required")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ferrox_add_factories: unknown arguments '${ARG_UNPARSED_ARGUMENTS}'")
  endif()

  get_filename_component(manifest "${ARG_MANIFEST}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_OUTPUT)
    get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_factories.cpp")
  endif()
  get_filename_component(output_dir "${output}" DIRECTORY)
  set(depends "")
  foreach(file IN LISTS ARG_DEPENDS)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND depends "${file}")
  endforeach()

  if(FERROX_EXECUTABLE)
    set(command "${FERROX_EXECUTABLE}")
    set(executable "${FERROX_EXECUTABLE}")
  elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    # Package managers that split build and host put host tools on PATH or
    # CMAKE_PROGRAM_PATH; the target's root path holds target binaries.
    find_program(FERROX_HOST_EXECUTABLE ferrox NO_CMAKE_FIND_ROOT_PATH
      DOC "ferrox of the build host, found when cross-compiling")
    if(NOT FERROX_HOST_EXECUTABLE)
      set(path "$ENV{PATH}")
      message(FATAL_ERROR "ferrox_add_factories: cross-compiling, and no ferrox for the "
        "build host was found in CMAKE_PROGRAM_PATH (${CMAKE_PROGRAM_PATH}), the bin folders "
        "of CMAKE_PREFIX_PATH (${CMAKE_PREFIX_PATH}) or PATH (${path}). Set FERROX_EXECUTABLE "
        "to a ferrox for the build host, or CMAKE_CROSSCOMPILING_EMULATOR to run the target's.")
    endif()
    set(command "${FERROX_HOST_EXECUTABLE}")
    set(executable "${FERROX_HOST_EXECUTABLE}")
  else()
    set(executable "$<TARGET_FILE:ferrox::ferrox>")
    # A ferrox built in this tree by a multi-config generator names one path
    # for every configuration, so the command stays the same across a switch.
    get_target_property(run ferrox::ferrox FERROX_RUN_PATH)
    if(NOT run)
      set(run "${executable}")
    endif()
    # CMake puts the emulator before executables of its own project only.
    set(command "${run}")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      set(command ${CMAKE_CROSSCOMPILING_EMULATOR} "${run}")
    endif()
  endif()

  # ferrox writes a side file, which replaces the source only when the text
  # differs; the stamp tells the build that generation is up to date. A
  # failed run stops the chain before the stamp, so the next build retries.
  set(side "${output}.new")
  set(stamp "${output}.stamp")
  set(codegen "")
  if(POLICY CMP0171)
    set(codegen CODEGEN)
  endif()
  add_custom_command(OUTPUT "${stamp}"
    BYPRODUCTS "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_dir}"
    COMMAND ${command} --manifest "${manifest}" --out-file "${side}"
            --include-headers "${ARG_HEADERS}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${side}" "${output}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS "${manifest}" "${executable}" ${depends}
    COMMENT "Generating component factories of ${target}"
    VERBATIM COMMAND_EXPAND_LISTS ${codegen})
  target_sources(${target} PRIVATE "${output}" "${stamp}")
  set_property(SOURCE "${output}" APPEND PROPERTY INCLUDE_DIRECTORIES "${CMAKE_CURRENT_SOURCE_DIR}")
  # The exported functions are declared nowhere else, by design; a module
  # that asks for these warnings keeps them for its own sources.
  set_property(SOURCE "${output}" APPEND PROPERTY COMPILE_OPTIONS
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-missing-declarations>"
    "$<$<CXX_COMPILER_ID:Clang,AppleClang>:-Wno-missing-prototypes>")
  if(ARG_OUTPUT_VARIABLE)
    set(${ARG_OUTPUT_VARIABLE} "${output}" PARENT_SCOPE)
  endif()
endfunction()

cmake_policy(POP)
