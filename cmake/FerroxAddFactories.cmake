# ferrox_add_factories(<target> MANIFEST <file> HEADERS <header>... [OUTPUT <file>])
#
# Generates the component factories of <target> from its manifest and adds
# the generated source to the target. The source lies in the binary directory
# (<target>_factories.cpp unless OUTPUT says otherwise) and is regenerated when
# the manifest or the ferrox executable changes, and only then. Call it in the
# directory that defines <target>.
#
# When cross-compiling, set FERROX_EXECUTABLE to a ferrox built for the host.

set(FERROX_EXECUTABLE "" CACHE FILEPATH
  "ferrox to run at build time; set it to a host build when cross-compiling")

function(ferrox_add_factories target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "MANIFEST;OUTPUT" "HEADERS")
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

  if(FERROX_EXECUTABLE)
    set(command "${FERROX_EXECUTABLE}")
    set(executable "${FERROX_EXECUTABLE}")
  elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR
      "ferrox_add_factories: cross-compiling; set FERROX_EXECUTABLE to a ferrox for the host")
  else()
    # A target name as the command also orders the build after ferrox's.
    set(command ferrox::ferrox)
    set(executable "$<TARGET_FILE:ferrox::ferrox>")
  endif()

  add_custom_command(OUTPUT "${output}"
    COMMAND ${command} --manifest "${manifest}" --out-file "${output}"
            --include-headers "${ARG_HEADERS}"
    DEPENDS "${manifest}" "${executable}"
    COMMENT "Generating component factories of ${target}"
    VERBATIM COMMAND_EXPAND_LISTS)
  target_sources(${target} PRIVATE "${output}")
endfunction()
