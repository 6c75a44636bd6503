include(CMakePackageConfigHelpers)

set(FERROX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ferrox)

# The program and the library are exported apart, so that a distribution
# can package them apart; the config file takes the library's targets when
# they are installed.
install(EXPORT ferroxTargets NAMESPACE ferrox:: DESTINATION ${FERROX_CMAKE_DIR})
install(EXPORT quilletTargets NAMESPACE ferrox:: DESTINATION ${FERROX_CMAKE_DIR})
configure_package_config_file(cmake/ferroxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ferroxConfig.cmake INSTALL_DESTINATION ${FERROX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ferroxConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/ferroxConfig.cmake
  ${PROJECT_BINARY_DIR}/ferroxConfigVersion.cmake
  cmake/FerroxAddFactories.cmake
  DESTINATION ${FERROX_CMAKE_DIR})

# The .pc files of an install to /usr name it plainly, so pkg-config sees
# the system directories; any other install can move, its paths being
# taken from where the .pc file is.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(FERROX_PC_PREFIX /usr)
else()
  # The library directory may be deeper than one level (lib/<multiarch>).
  file(RELATIVE_PATH up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" up "${up}")
  set(FERROX_PC_PREFIX "\${pcfiledir}/${up}")
endif()
# A package manager that moves the program after the install (vcpkg puts
# host tools in tools/<port>) names its folder, relative to the prefix.
set(FERROX_INSTALL_TOOLDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
  "Where the installed ferrox ends up, for ferrox.pc")
set(CMAKE_INSTALL_TOOLDIR "${FERROX_INSTALL_TOOLDIR}")
foreach(dir BINDIR TOOLDIR LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(FERROX_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(FERROX_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
foreach(pc quillet ferrox)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

install(FILES doc/ferrox.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES schema/ferrox-manifest-v1.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/ferrox)
