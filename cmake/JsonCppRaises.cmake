# ferrox gives JsonCpp's own messages for some faults (a root that is not an
# object, nesting past the reader's limit), which JsonCpp raises as
# exceptions. A JsonCpp built with JSON_USE_EXCEPTION=0 aborts the program
# there instead, so such a build is refused here, by trying the one found.
# Where the target cannot run, there is nothing to try.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
if(NOT FERROX_JSONCPP_TRIED STREQUAL jsoncpp_DIR)
  # A package manager's JsonCpp target may name its files per configuration
  # only (Conan's does), so the try builds in the configuration this build
  # uses, not in none.
  if(CMAKE_CONFIGURATION_TYPES)
    if(CMAKE_DEFAULT_BUILD_TYPE)
      set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_DEFAULT_BUILD_TYPE}")
    else()
      list(GET CMAKE_CONFIGURATION_TYPES 0 CMAKE_TRY_COMPILE_CONFIGURATION)
    endif()
  elseif(CMAKE_BUILD_TYPE)
    set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
  endif()
  try_run(jsoncpp_raises jsoncpp_compiles ${PROJECT_BINARY_DIR}/jsoncpp-raises
    ${PROJECT_SOURCE_DIR}/cmake/JsonCppRaises.cpp
    LINK_LIBRARIES JsonCpp::JsonCpp
    CMAKE_FLAGS -DCMAKE_CXX_STANDARD=17
    COMPILE_OUTPUT_VARIABLE compile_output)
  if(NOT jsoncpp_compiles)
    message(FATAL_ERROR "ferrox: cannot build against the JsonCpp of ${jsoncpp_DIR}:\n${compile_output}")
  endif()
  if(NOT jsoncpp_raises EQUAL 0)
    message(FATAL_ERROR "ferrox needs a JsonCpp that raises its errors as exceptions; "
      "the one of ${jsoncpp_DIR} was built with JSON_USE_EXCEPTION=0 and aborts "
      "instead. Build JsonCpp with exceptions (its default).")
  endif()
  set(FERROX_JSONCPP_TRIED "${jsoncpp_DIR}" CACHE INTERNAL "JsonCpp found to raise exceptions")
endif()
