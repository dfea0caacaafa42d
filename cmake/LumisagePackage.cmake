# The Debian package: "cmake --build build --target package" writes build/lumisage_*.deb. It
# holds the programs and the component "deb" of the install rules (data/package/Package.cmake),
# installed under /usr; the rules of an installation of one's own (component "user": the data in
# the install directory, the menu group in the user's home, the list of installed files) are
# not part of it. Its dependencies are read off the programs and modules with dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumisage)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvane <packages@korvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "try hairstyles and make-up on a photograph of a face")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Lumisage;Unspecified;/"
    "${CMAKE_BINARY_DIR};Lumisage;deb;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME lumisage)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs open at run time rather than link: dlib's landmark model, with which the
# eyes and lips of a photograph are found (Qt's X11 platform plugin and its SVG plugins come
# with the Qt libraries the programs link); Qt's Wayland platform plugin, for running natively
# there, and the fonts of the artwork.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdlib-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary is the first line of the package's description, and this the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Lumisage shows how a hairstyle or a make-up looks on a face. Pick one of its
model faces, or make one of your own from a photograph with the face expert,
lay a hairstyle from the catalogue over it, tint it, move and stretch it
around the face, colour the eyes and lips, paint with pencil and brushes,
and keep the looks you like in a gallery you can preview, export and print.")
# CPack calls ldconfig after installing and removing any package with shared objects under
# /usr/lib, and strips the programs less than Debian does: the package is finished after it.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/data/package/Tidy.cmake)
# A package of programs built with the sanitizers would need their run-time libraries and stop
# at the first fault they find: it is made only from a build without them.
if(LUMISAGE_SANITIZE OR LUMISAGE_FUZZ)
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/data/package/NotFromASanitizerBuild.cmake)
endif()
include(CPack)
