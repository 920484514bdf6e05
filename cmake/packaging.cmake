# What is installed, under CMAKE_INSTALL_PREFIX or, for the Debian package
# (debian/, built by make package), under /usr.  The Debian-only parts
# (copyright, changelog, lintian overrides) are debian/'s own.
include(GNUInstallDirs)

# gzip -n: no name or time stamp, so the same source gives the same bytes.
set(manpage "${CMAKE_BINARY_DIR}/data/swingby.6.gz")
add_custom_command(
  OUTPUT "${manpage}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/data"
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" "${PROJECT_SOURCE_DIR}/data/swingby.6" "${manpage}"
  DEPENDS "${PROJECT_SOURCE_DIR}/data/swingby.6"
  COMMENT "Compressing the man page"
  VERBATIM)
add_custom_target(manpage ALL DEPENDS "${manpage}")

# Games go to games/ beside bin/, as on Debian (/usr/games, /usr/local/games).
set(SWINGBY_INSTALL_GAMESDIR games CACHE STRING "Where the program is installed, below the prefix")
install(TARGETS swingby RUNTIME DESTINATION "${SWINGBY_INSTALL_GAMESDIR}")
install(FILES "${manpage}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
# A field opens in the menu's entry; a flight in one of its own, kept out of
# the menu, since a flight plays through SWINGBY_REPLAY, not SWINGBY_FIELD.
install(FILES data/swingby.desktop data/swingby-flight.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# The icons: the drawing, its sizes, the symbolic one and the field file's.
set(icondir "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES data/icons/swingby.svg DESTINATION "${icondir}/scalable/apps")
install(FILES data/icons/swingby-symbolic.svg DESTINATION "${icondir}/symbolic/apps")
install(FILES data/icons/application-x-swingby-field.svg data/icons/application-x-swingby-flight.svg
        DESTINATION "${icondir}/scalable/mimetypes")
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES data/icons/swingby-${size}.png DESTINATION "${icondir}/${size}x${size}/apps" RENAME swingby.png)
endforeach()
foreach(type field flight)
  foreach(size 16 24 32 48 64 128)
    install(FILES data/icons/application-x-swingby-${type}-${size}.png
            DESTINATION "${icondir}/${size}x${size}/mimetypes" RENAME application-x-swingby-${type}.png)
  endforeach()
endforeach()
install(FILES data/swingby-field.xml DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages" RENAME swingby.xml)
install(FILES data/org.swingby.swingby.metainfo.xml DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES ${galleryfields} DESTINATION "${CMAKE_INSTALL_DATADIR}/games/swingby/fields")
install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")
