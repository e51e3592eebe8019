# `cpack -G DEB` in the build directory makes mosaicor_<version>_amd64.deb from
# the install rules: the program under /usr, its dependencies read from the
# binary by dpkg-shlibdeps, the binary stripped.
set(CPACK_PACKAGE_NAME mosaicor)
set(CPACK_PACKAGE_VENDOR "Mosaicor developers")
set(CPACK_PACKAGE_CONTACT "Mosaicor developers <mosaicor@quellvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "combine image files into one picture by tiling them")
set(CPACK_PACKAGE_DESCRIPTION "Mosaicor tiles image files into one picture. Pick a source folder, drag
its thumbnails into the canvas and arrange them in a grid: rotate, align,
trim and split them, with undo and redo. The result is saved as a JPEG,
BMP, TIFF or PNG file. Layouts are kept as small XML files and can be
rendered from the command line without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://mosaicor.quellvane.org/)
# The toolkit's own translations (stock buttons of the dialogs).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wx3.2-i18n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
