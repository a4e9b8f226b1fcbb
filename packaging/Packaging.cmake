# The Debian package, made by CPack from the install rules (scripts/package.sh).
# Its postinst gives the probe helper (and nothing else) the permitted raw-socket capability.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reruza)
set(CPACK_PACKAGE_VENDOR "Ondrel Software")
set(CPACK_PACKAGE_CONTACT "Ondrel Software <tavi@ondrel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ping, trace and look up a host")
set(CPACK_PACKAGE_DESCRIPTION
    "ReRuza is a desktop network diagnostic tool for one host at a time: Ping sends ICMP echo requests and lists every reply with loss and round-trip statistics, Trace lists the router that answers each hop, Lookup asks the system resolver about the host. Every result is written as Rich Text into the Results pane and, optionally, into a log file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # reruza_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.ondrel.example/")
# dpkg-shlibdeps names the libraries the program links (Qt 6 Core, Gui, Widgets,
# PrintSupport, Charts, libcap, the C and C++ runtimes); libqt6gui6 also brings the X11 platform
# plugin. setcap (libcap2-bin) is a dependency rather than a recommendation because apt
# configures only dependencies before the postinst that needs them; where setcap is
# missing all the same (dpkg --force-depends), the postinst leaves the helper without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcap2-bin")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES ON)
include(CPack)
