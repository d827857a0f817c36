# cpack -G DEB in the build tree makes tembrix_VERSION_ARCH.deb: the
# programs under /usr, Depends from dpkg-shlibdeps plus the font package the
# programs read at run time.
set(CPACK_PACKAGE_NAME tembrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tembrix")
set(CPACK_PACKAGE_CONTACT "tembrix maintainers <tembrix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "outdoor weather statistics for planning the ventilation control of a production space")
set(CPACK_PACKAGE_DESCRIPTION
    "For a weather station tembrix shows the statistical outdoor weather on the temperature /\n relative-humidity plane and how often it lies inside a Production Space and an Acceptable\n Weather Space (WEI, EEI), with distribution and cumulative charts, in a terminal or a\n window. tembrix-prep makes station files from hourly weather data; tembrix-report\n evaluates a design at many stations.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS unifont)
set(CPACK_STRIP_FILES ON)
include(CPack)
