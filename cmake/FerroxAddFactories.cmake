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
# FERROX_EXECUTABLE names the ferrox to run (a toolchain file may set it).
# Without it, an installed package's ferrox runs unless a package manager
# keeps a ferrox for the build host apart from the package found: vcpkg's
# host triplet, or a folder of CMAKE_PROGRAM_PATH (where vcpkg and Conan put
# host tools). When cross-compiling, CMAKE_CROSSCOMPILING_EMULATOR runs the
# target's ferrox; without an emulator the build host's ferrox is taken from
# those places or PATH, and never the found package's own program, which is
# built for the target.

# Every command here keeps the policies it is tested with, whatever the
# including project's cmake_minimum_required says: a function runs under
# the policies in force where it was defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.18...4.3)

# A plain variable of that name, as a toolchain file sets it, must win over
# the cache entry; with policy CMP0126 OLD a cache set() would remove it.
if(NOT DEFINED FERROX_EXECUTABLE)
  set(FERROX_EXECUTABLE "" CACHE FILEPATH
    "ferrox to run at build time; set it to a host build when cross-compiling")
endif()

# The ferrox of the build host that a package manager keeps, or when
# cross-compiling one on PATH; never the found package's own program (the
# target's). Sets <out> to its path, or to "" with <looked> saying where it
# looked.
function(z_ferrox_find_host_executable out looked)
  if(FERROX_HOST_EXECUTABLE)
    set(${out} "${FERROX_HOST_EXECUTABLE}" PARENT_SCOPE)
    return()
  endif()
  set(own "")
  if(TARGET ferrox::ferrox)
    get_target_property(imported ferrox::ferrox IMPORTED)
    if(imported)
      get_target_property(configs ferrox::ferrox IMPORTED_CONFIGURATIONS)
      foreach(suffix IN ITEMS "" ${configs})
        if(suffix)
          string(TOUPPER "_${suffix}" suffix)
        endif()
        get_target_property(location ferrox::ferrox IMPORTED_LOCATION${suffix})
        if(location)
          get_filename_component(location "${location}" REALPATH)
          list(APPEND own "${location}")
        endif()
      endforeach()
    endif()
  endif()

  set(places "")
  if(DEFINED VCPKG_INSTALLED_DIR)
    # vcpkg installs a host dependency for the host triplet, which is the
    # build machine's own unless VCPKG_HOST_TRIPLET names another.
    set(host_triplet "${VCPKG_HOST_TRIPLET}")
    if(NOT host_triplet)
      string(TOLOWER "${CMAKE_HOST_SYSTEM_PROCESSOR}" arch)
      if(arch MATCHES "^(x86_64|amd64)$")
        set(arch x64)
      elseif(arch MATCHES "^(aarch64|arm64)$")
        set(arch arm64)
      endif()
      string(TOLOWER "${CMAKE_HOST_SYSTEM_NAME}" os)
      if(os STREQUAL "darwin")
        set(os osx)
      endif()
      set(host_triplet "${arch}-${os}")
    endif()
    list(APPEND places "vcpkg's host triplet|${VCPKG_INSTALLED_DIR}/${host_triplet}/tools/ferrox")
  endif()
  foreach(dir IN LISTS CMAKE_PROGRAM_PATH)
    list(APPEND places "CMAKE_PROGRAM_PATH|${dir}")
  endforeach()
  if(CMAKE_CROSSCOMPILING)
    file(TO_CMAKE_PATH "$ENV{PATH}" path)
    foreach(dir IN LISTS path)
      list(APPEND places "PATH|${dir}")
    endforeach()
  endif()

  set(names ferrox)
  if(CMAKE_HOST_WIN32)
    set(names ferrox.exe)
  endif()
  set(seen "")
  foreach(place IN LISTS places)
    string(REPLACE "|" ";" place "${place}")
    list(GET place 0 kind)
    list(GET place 1 dir)
    list(APPEND seen "${dir} (${kind})")
    foreach(name IN LISTS names)
      set(candidate "${dir}/${name}")
      if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
        get_filename_component(real "${candidate}" REALPATH)
        if(NOT real IN_LIST own)
          set(FERROX_HOST_EXECUTABLE "${candidate}" CACHE FILEPATH
            "ferrox of the build host, kept by a package manager or found when cross-compiling")
          set(${out} "${candidate}" PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  list(JOIN seen ", " seen)
  set(${looked} "${seen}" PARENT_SCOPE)
  set(${out} "" PARENT_SCOPE)
endfunction()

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

  set(host "")
  set(looked "")
  if(NOT FERROX_EXECUTABLE AND NOT (CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR))
    # A ferrox built in this tree runs unless it is built for the target.
    set(installed OFF)
    if(TARGET ferrox::ferrox)
      get_target_property(installed ferrox::ferrox IMPORTED)
    endif()
    if(installed OR CMAKE_CROSSCOMPILING)
      z_ferrox_find_host_executable(host looked)
    endif()
  endif()
  if(FERROX_EXECUTABLE)
    set(command "${FERROX_EXECUTABLE}")
    set(executable "${FERROX_EXECUTABLE}")
  elseif(host)
    set(command "${host}")
    set(executable "${host}")
  elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "ferrox_add_factories: cross-compiling, and no ferrox for the "
      "build host was found; the package's own program is the target's. Looked in: "
      "${looked}. Set FERROX_EXECUTABLE to a ferrox for the build host, or "
      "CMAKE_CROSSCOMPILING_EMULATOR to run the target's.")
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
