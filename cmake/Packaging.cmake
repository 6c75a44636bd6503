include(CMakePackageConfigHelpers)

set(FERROX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ferrox)

install(EXPORT ferroxTargets NAMESPACE ferrox:: DESTINATION ${FERROX_CMAKE_DIR})
configure_package_config_file(cmake/ferroxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ferroxConfig.cmake INSTALL_DESTINATION ${FERROX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ferroxConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/ferroxConfig.cmake
  ${PROJECT_BINARY_DIR}/ferroxConfigVersion.cmake
  cmake/FerroxAddFactories.cmake
  DESTINATION ${FERROX_CMAKE_DIR})

# Paths as seen from the installed .pc file, so the tree can move; the
# library directory may be deeper than one level (lib/<multiarch>).
file(RELATIVE_PATH QUILLET_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
set(QUILLET_PC_PREFIX "\${pcfiledir}/${QUILLET_PC_UP}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(QUILLET_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(QUILLET_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/quillet.pc.in ${PROJECT_BINARY_DIR}/quillet.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quillet.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES doc/ferrox.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES schema/ferrox-manifest-v1.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/ferrox)

set(CPACK_PACKAGE_NAME ferrox)
set(CPACK_PACKAGE_VENDOR "ferrox developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Component factory generator and LogService library for the tavorin framework")
set(CPACK_PACKAGE_CONTACT "ferrox developers <ferrox@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A build configured with -DCMAKE_INSTALL_PREFIX=/usr puts the library in
# Debian's multiarch directory.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
