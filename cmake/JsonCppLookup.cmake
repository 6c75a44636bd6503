# JsonCpp 1.9.5's package file (Debian 12's, and the one its source
# installs) opens with cmake_policy(VERSION 3.0): an error from CMake 4.0 on
# and a deprecation from 3.27 on, which a build with -Werror=dev takes as an
# error. The lookup alone is spared both, so neither the project nor a
# parent that takes ferrox in needs a flag for it; every other diagnostic,
# and every one after the lookup, is reported as the user asked.
function(ferrox_find_jsoncpp)
  # CMake 4.x: read the file's policy version as at least 3.10. A higher
  # minimum the user set stays.
  if(NOT DEFINED CMAKE_POLICY_VERSION_MINIMUM OR CMAKE_POLICY_VERSION_MINIMUM VERSION_LESS 3.10)
    set(CMAKE_POLICY_VERSION_MINIMUM 3.10)
  endif()
  # CMake 3.27 to 3.31 read these from the cache as each diagnostic is
  # issued; a plain variable does not reach them.
  foreach(name IN ITEMS CMAKE_WARN_DEPRECATED CMAKE_ERROR_DEPRECATED)
    if(DEFINED CACHE{${name}})
      get_property(type CACHE ${name} PROPERTY TYPE)
      get_property(help CACHE ${name} PROPERTY HELPSTRING)
      set(saved_${name} "$CACHE{${name}}" ${type} "${help}")
    else()
      unset(saved_${name})
    endif()
    set(${name} OFF CACHE BOOL "" FORCE)
  endforeach()

  find_package(jsoncpp 1.9 REQUIRED CONFIG)

  foreach(name IN ITEMS CMAKE_WARN_DEPRECATED CMAKE_ERROR_DEPRECATED)
    if(DEFINED saved_${name})
      list(GET saved_${name} 0 value)
      list(GET saved_${name} 1 type)
      list(GET saved_${name} 2 help)
      set(${name} "${value}" CACHE ${type} "${help}" FORCE)
    else()
      unset(${name} CACHE)
    endif()
  endforeach()
  # Some of ferrox's messages are the reader's own, and newer readers read
  # some texts differently: say which one this build takes.
  message(STATUS "ferrox: JsonCpp ${jsoncpp_VERSION} from ${jsoncpp_DIR}")
  set(jsoncpp_VERSION "${jsoncpp_VERSION}" PARENT_SCOPE)
endfunction()
ferrox_find_jsoncpp()
