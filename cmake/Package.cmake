# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local      lays out bin/, share/radoda/, the desktop entry,
#                                                  the icon and the systemd unit
#   cd build && cpack -G DEB                       radoda_<version>_<arch>.deb
#
# The programs install themselves (radoda_program() in cmake/RaDoda.cmake); the client's help, icon
# and desktop entry are installed by src/app/exe, the systemd unit by src/service.

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME radoda)
set(CPACK_PACKAGE_VENDOR "RaDoda")
set(CPACK_PACKAGE_CONTACT "RaDoda <support@radoda.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RaDoda cashier bookkeeping client and account-set service")
# One string (several quoted arguments would make a list, whose ";" would start the lines).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The workstation client of a cashier's bookkeeping package for small companies (Chinese interface):\n"
  "cash and bank journals with running balances, transfers, receivables and payables, summaries,\n"
  "printed reports and spreadsheet exports; radoda-cli, the same work from the command line; and\n"
  "radoda-service, the account-set service the workstations ask for their account sets (SQLite or\n"
  "PostgreSQL).")
set(CPACK_PACKAGE_INSTALL_DIRECTORY radoda)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link (Qt, ICU, libxlsxwriter, QuaZip, FreeXL, ...) are found by
# dpkg-shlibdeps; what is loaded at run time is named here: the SQL drivers, the SVG icon engine, libxlsxwriter, TLS
# for the online update (OpenSSL and the certificates), the Chinese fonts and the icon theme, and
# adduser for the service's system user.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libxlsxwriter is loaded at run time too (dlopen, see src/output/core/XlsxWriter.cpp), so dpkg-shlibdeps
# does not see it: the package holding the library on the build machine is named.
set(RADODA_XLSXWRITER_PACKAGE libxlsxwriter4)
find_file(RADODA_XLSXWRITER_LIBRARY NAMES libxlsxwriter.so.4 libxlsxwriter.so.5 libxlsxwriter.so.6
          PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib NO_DEFAULT_PATH)
find_program(DPKG_QUERY dpkg-query)
if(RADODA_XLSXWRITER_LIBRARY AND DPKG_QUERY)
  get_filename_component(_xlsx_real "${RADODA_XLSXWRITER_LIBRARY}" REALPATH)
  execute_process(COMMAND ${DPKG_QUERY} -S "${_xlsx_real}" OUTPUT_VARIABLE _xlsx_owner ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _xlsx_rc)
  if(_xlsx_rc EQUAL 0 AND _xlsx_owner MATCHES "^([^:, ]+)")
    set(RADODA_XLSXWRITER_PACKAGE "${CMAKE_MATCH_1}")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, libqt6svg6, ${RADODA_XLSXWRITER_PACKAGE}, libssl3, ca-certificates, fonts-noto-cjk, breeze-icon-theme, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${CMAKE_SOURCE_DIR}/cmake/deb/postinst;${CMAKE_SOURCE_DIR}/cmake/deb/prerm;${CMAKE_SOURCE_DIR}/cmake/deb/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
include(CPack)
