# cpack -G DEB in the build tree makes tembrix_VERSION_ARCH.deb: the
# programs under /usr, Depends from dpkg-shlibdeps plus the font package the
# programs read at run time.
set(CPACK_PACKAGE_NAME tembrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tembrix")
set(CPACK_PACKAGE_CONTACT "tembrix maintainers <tembrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weather statistics for planning the ventilation of a production space")
set(CPACK_PACKAGE_DESCRIPTION
    "For a weather station tembrix shows the statistical outdoor weather on the\n temperature / relative-humidity plane and how often it lies inside a\n Production Space and an Acceptable Weather Space (WEI, EEI), with\n distribution and cumulative charts, in a terminal or a window. tembrix-prep\n makes station files from hourly weather data; tembrix-report evaluates a\n design at many stations.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS unifont)
set(CPACK_STRIP_FILES ON)
include(CPack)
