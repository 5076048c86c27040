# `cpack -G DEB` in the release build: a Debian package of what cmake/install.cmake installs,
# under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumetractl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumetra")
set(CPACK_PACKAGE_CONTACT "Lumetra <support@lumetra.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line client for the Lumetra Platform")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.lumetra.io")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C library comes from dpkg-shlibdeps (it reads the binary's own links). libcurl and
# libcrypto are opened at run time (dlopen of libcurl.so.4 and libcrypto.so.3), which that tool
# cannot see: the packages that ship them are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, curl, bash-completion")
# CPack puts the summary on the Description line and indents this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "lumetractl manages accounts, deployments, pipelines, projects, licence
reports, metrics, realm users and API-management credentials of the
Lumetra Platform, a hosted integration platform, and prints the answers as
aligned tables or JSON.

The program opens libcurl (libcurl4) and libcrypto (libssl3) at run time,
when a command first needs the network or cryptography, so that commands
making no request start fast; the package depends on both libraries
although the binary does not link them. The self-update command runs the
external curl and bash programs.")

include(CPack)
