# The Debian package of the installed tree: cpack -G DEB (make package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kzpano)
set(CPACK_PACKAGE_VENDOR "kzpano maintainers")
set(CPACK_PACKAGE_CONTACT "${KZPANO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mountain panorama from a list of surveyed points")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the window system
# plugin, the font that stands in for the Japanese gothic, and the zone data
# that a landscape's time zone is checked against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-ipafont-gothic, tzdata")
# TIFF photos for kzpano-overlay.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-image-formats-plugins")
# CPack puts the summary first and indents every line; an empty line parts two paragraphs.
set(CPACK_PACKAGE_DESCRIPTION "kzpano draws the mountains seen from a viewpoint. It reads a hand-kept list
of surveyed points (KZD files, Shift-JIS text) and computes every point's
distance and azimuth on the Bessel ellipsoid and its apparent height after
the drop of the earth's curvature and refraction. The panorama shows the
target mountains as a red line and the obstacle ridges as black lines; it
can be enlarged, inspected point by point and saved as a bitmap.

The window program is in Japanese. The command kzpano-table prints the same
computation as CSV, kzpano-export writes the skyline and the panorama for
other programs, kzpano-lint checks a data file line by line, kzpano-align
finds the days and times when the sun or the moon rises or sets on a summit,
and kzpano-overlay lays the lines and names over the user's photo from two
summits recognised in it.")

include(CPack)
