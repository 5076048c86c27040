# `cpack -G DEB` in the release build: one Debian package per install component of
# cmake/install.cmake, under /usr, each with the dependencies of its own files:
#   lumetractl_<version>_<arch>.deb      the client, its manual pages and completion scripts
#   lumetractl-sim_<version>_<arch>.deb  the local platform simulator

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumetractl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumetra")
set(CPACK_PACKAGE_CONTACT "Lumetra <support@lumetra.io>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.lumetra.io")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put that one line above both packages'
# descriptions; the first line of each description below is its package's summary.

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps computes each package's library dependencies from its own binaries' links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME lumetractl)
# The C library comes from dpkg-shlibdeps. libcurl and libcrypto are opened at run time (dlopen
# of libcurl.so.4 and libcrypto.so.3), which that tool cannot see: the packages that ship them are
# named here.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "libcurl4, libssl3")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "ca-certificates, curl, bash-completion")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION
    "command-line client for the Lumetra Platform
lumetractl manages accounts, deployments, pipelines, projects, licence
reports, metrics, realm users and API-management credentials of the
Lumetra Platform, a hosted integration platform, and prints the answers as
aligned tables or JSON.

The program opens libcurl (libcurl4) and libcrypto (libssl3) at run time,
when a command first needs the network or cryptography, so that commands
making no request start fast; the package depends on both libraries
although the binary does not link them. The self-update command runs the
external curl and bash programs.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME lumetractl-sim)
set(CPACK_DEBIAN_SIM_DESCRIPTION
    "local simulator of the Lumetra Platform, for trying lumetractl
lumetractl-sim serves the routes of the Lumetra Platform that lumetractl
calls, on 127.0.0.1 only, with sample realms whose pipelines, projects,
deployments, history, metrics, users and credentials behave, so that the
client can be tried and tested end to end without an account or a network.
It issues the encrypted account files that lumetractl imports.")

include(CPack)
