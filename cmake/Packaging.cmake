# A Debian package of what cmake/Install.cmake installs: `cpack -G DEB` in a Release build folder
# gives tickerlum_<version>_<arch>.deb. dpkg-shlibdeps (Debian: dpkg-dev) works out the library
# dependencies from the installed binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tickerlum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tickerlum developers")
set(CPACK_PACKAGE_CONTACT "The Tickerlum developers <tickerlum@users.noreply.github.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stock quotes on a serial LED display")
set(CPACK_PACKAGE_DESCRIPTION
    "Tickerlum keeps a list of Shanghai and Shenzhen stocks, fetches their quotes\n\
from an HTTP quote service and shows one stock at a time on a display device\n\
on a serial port. The package also holds two simulators for trying it out\n\
without the real service and device: tickerlum-quotesim (a local quote\n\
service) and tickerlum-devsim (a display device on a pseudo-terminal).")
if(TICKERLUM_FIRMWARE_IMAGES)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "\n\
It also carries the display device's reference firmware, ready to flash with\n\
avrdude onto an ATmega328P board (Uno, Nano) driving an SSD1306 OLED panel.")
endif()
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tickerlum.github.io/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked, so dpkg-shlibdeps cannot see them: the face the stock names are
# drawn in, the faces of the window's captions, and Qt's platform plugins (xcb, wayland), which
# libqt6gui6 only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-wqy-zenhei, fonts-dejavu-core, qt6-qpa-plugins")
# The authorities an https quote service's certificate is checked against.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)

find_program(TICKERLUM_DPKG dpkg)
if(TICKERLUM_DPKG)
    execute_process(COMMAND ${TICKERLUM_DPKG} --print-architecture
        OUTPUT_VARIABLE TICKERLUM_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(TICKERLUM_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TICKERLUM_DEB_ARCH})
    set(CPACK_DEBIAN_FILE_NAME ${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_${TICKERLUM_DEB_ARCH}.deb)
else()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
endif()

include(CPack)
