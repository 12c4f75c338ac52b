# How Satchel installs as a Linux desktop program: the program, its user guide, the menu entry,
# the icon at the icon theme's sizes, the AppStream metadata, and a Debian package made by CPack.
# Included from the top-level list after the targets exist.
include(GNUInstallDirs)

set(SATCHEL_APP_ID org.brindlewood.Satchel)
set(SATCHEL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(SATCHEL_ART ${PROJECT_SOURCE_DIR}/resources/app)
set(SATCHEL_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
# Where the installed program finds its guide, relative to its own folder.
set(SATCHEL_GUIDE_DIR ${CMAKE_INSTALL_DATADIR}/satchel)
file(RELATIVE_PATH SATCHEL_GUIDE_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${SATCHEL_GUIDE_DIR})

# The program's icon, also inside the program for its windows.
set(_satchel_icon_files satchel.svg)
foreach(size IN LISTS SATCHEL_ICON_SIZES)
    list(APPEND _satchel_icon_files satchel-${size}.png)
endforeach()
list(TRANSFORM _satchel_icon_files PREPEND ${SATCHEL_ART}/)
qt_add_resources(satchel_ui satchel_app_art PREFIX /app BASE ${SATCHEL_ART}
    FILES ${_satchel_icon_files})
target_compile_definitions(satchel_ui PRIVATE
    SATCHEL_GUIDE_FROM_BIN="${SATCHEL_GUIDE_FROM_BIN}")

# The user guide, rendered beside the program so that Help > User Guide finds it in the build
# tree too. groff's PDF output lives in the "groff" package (not in groff-base); the bootstrap
# installs it, and a tree without it still builds, only without the guide.
find_program(SATCHEL_GROPDF gropdf)
find_program(SATCHEL_GROFF groff)
set(SATCHEL_GUIDE_PDF ${PROJECT_BINARY_DIR}/src/app/Satchel-UserGuide.pdf)
if(SATCHEL_GROPDF AND SATCHEL_GROFF)
    set(SATCHEL_GUIDE_BUILT ON)
    add_custom_command(OUTPUT ${SATCHEL_GUIDE_PDF}
        COMMAND ${SATCHEL_GROFF} -k -t -ms -Tpdf -dpaper=a4 -P-pa4
            ${PROJECT_SOURCE_DIR}/docs/user-guide.ms > ${SATCHEL_GUIDE_PDF}
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/user-guide.ms
        COMMENT "Rendering the user guide"
        VERBATIM)
    add_custom_target(satchel_user_guide ALL DEPENDS ${SATCHEL_GUIDE_PDF})
    add_dependencies(satchel satchel_user_guide)
    install(FILES ${SATCHEL_GUIDE_PDF} DESTINATION ${SATCHEL_GUIDE_DIR})
else()
    set(SATCHEL_GUIDE_BUILT OFF)
    message(WARNING "groff with PDF output (package groff) not found: the user guide is not built")
endif()

install(TARGETS satchel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SATCHEL_PACKAGING}/${SATCHEL_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SATCHEL_PACKAGING}/${SATCHEL_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SATCHEL_ART}/satchel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${SATCHEL_APP_ID}.svg)
foreach(size IN LISTS SATCHEL_ICON_SIZES)
    install(FILES ${SATCHEL_ART}/satchel-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME ${SATCHEL_APP_ID}.png)
endforeach()

# The manual page, for "man satchel".
set(_satchel_manpage ${PROJECT_BINARY_DIR}/packaging/satchel.1.gz)
add_custom_command(OUTPUT ${_satchel_manpage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/satchel.1 > ${_satchel_manpage}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/satchel.1
    VERBATIM)
install(FILES ${_satchel_manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What Debian asks of every package's documentation folder.
set(_satchel_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${_satchel_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${SATCHEL_PACKAGING}/changelog > ${_satchel_changelog}
    DEPENDS ${SATCHEL_PACKAGING}/changelog
    VERBATIM)
add_custom_target(satchel_package_docs ALL DEPENDS ${_satchel_changelog} ${_satchel_manpage})
install(FILES ${SATCHEL_PACKAGING}/copyright ${_satchel_changelog}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/satchel)

# cpack -G DEB (from the build folder) makes satchel_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME satchel)
set(CPACK_PACKAGE_VENDOR Brindlewood)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brindlewood <satchel@brindlewood.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exchange files with a handheld over the local network")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its window-system plugins at run time, so no library link names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "avahi-daemon")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Satchel is a desktop program that exchanges files with a handheld device over
the local network. It advertises itself with DNS-SD and the device connects to
it. Files and folders dropped into its queue are sent to the device; the
device's files can be browsed by category, downloaded or deleted; short e-mail
messages travel to the device as files; and the device's address book can be
imported as CSV. Transfers are guarded by a password.")
include(CPack)
