# Where an installed copy puts its files, as a Linux desktop program: the executables in bin/, the
# desktop entry with the file types it opens, the icons and AppStream metadata where the desktop
# looks for them, the real-time limits of the lp group for PAM (off until an administrator turns
# them on), the examples and the sample machine folder under share/mirtak-cnc/, a manual page per
# executable, and the operator's manual with the licence under share/doc/mirtak-cnc/.
# `cpack -G DEB` makes the Debian package of it.
set(MIRTAK_PACKAGE mirtak-cnc)
set(MIRTAK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${MIRTAK_PACKAGE})
set(MIRTAK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${MIRTAK_PACKAGE})
# The AppStream screenshot is published from the operator's manual's pictures.
set(MIRTAK_WEB_URL "https://mirtak.github.io/cnc" CACHE STRING
    "Where the project's pages and the AppStream screenshot are published")

foreach(program mirtak-cnc mirtak-sim mirtak-probe mirtak-import)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(FILES data/mirtak-cnc.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/mirtak-cnc-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME mirtak-cnc.xml)
install(FILES data/mirtak-cnc.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The fixed sizes that menus, panels and file managers ask for, drawn from the SVG at build time so
# that they never differ from it; a system without an SVG icon engine shows them.
set(MIRTAK_ICON_SIZES 16 32 48 64 128 256)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_program(RSVG_CONVERT rsvg-convert REQUIRED)
    foreach(size ${MIRTAK_ICON_SIZES})
        set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/mirtak-cnc.png)
        add_custom_command(OUTPUT ${icon}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
                           COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon}
                                   ${CMAKE_CURRENT_SOURCE_DIR}/data/mirtak-cnc.svg
                           DEPENDS data/mirtak-cnc.svg VERBATIM)
        list(APPEND icons ${icon})
        install(FILES ${icon}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(mirtak_icons ALL DEPENDS ${icons})
    # PAM reads its limits from /etc alone, whatever the prefix; a conffile, so an administrator's
    # choice survives upgrades.
    install(FILES data/mirtak-cnc-limits.conf DESTINATION /etc/security/limits.d
            RENAME mirtak-cnc.conf)
endif()
configure_file(data/io.github.mirtak.cnc.metainfo.xml
               ${CMAKE_CURRENT_BINARY_DIR}/io.github.mirtak.cnc.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/io.github.mirtak.cnc.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES examples/drawing.dxf examples/holes.dxf examples/board.gbr examples/board.drl
        DESTINATION ${MIRTAK_DATA_DIR}/examples)
install(FILES examples/machine/cfg.ini examples/machine/rez.ini DESTINATION ${MIRTAK_DATA_DIR}/machine)

# Manual pages are kept as source in doc/man and installed compressed, as Debian wants them.
find_program(GZIP gzip REQUIRED)
foreach(page mirtak-cnc mirtak-sim mirtak-probe mirtak-import)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
                       COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/doc/man/${page}.1 > ${compressed}
                       DEPENDS doc/man/${page}.1 VERBATIM)
    list(APPEND man_pages ${compressed})
endforeach()
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/data/changelog > ${changelog}
                   DEPENDS data/changelog VERBATIM)
add_custom_target(mirtak_install_pages ALL DEPENDS ${man_pages} ${changelog})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES data/copyright ${changelog} DESTINATION ${MIRTAK_DOC_DIR})
install(FILES doc/operator-manual.ru.md DESTINATION ${MIRTAK_DOC_DIR}/manual)
install(DIRECTORY doc/images DESTINATION ${MIRTAK_DOC_DIR}/manual)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MIRTAK_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Mirtak developers <mirtak@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "controller for home-built three-axis CNC machines")
# The synopsis is the summary above; CPack indents these lines and turns the empty one into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Drives the stepper motors of a pen plotter, PCB drill or light router
through the PC parallel port, timing every step, and reads the limit
switches back from the port. It runs jobs from DXF drawings, Gerber files
and drill files; the interface is in Russian. Without a parallel port it
runs on a simulated machine.

A real port is reached through the kernel's ppdev driver: the user must be
in the lp group (sudo usermod -aG lp USER, then log in again). The package
adds nobody to any group.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries' dependencies do not show: Qt loads the SVG icon engine as a plugin; the
# windows ask for Liberation Sans (ui/window_look.cpp), and the fallback that Qt's own
# dependencies bring is wider, so every caption would be cut; the file dialog and the standard
# buttons speak Russian only with Qt's translations, which Qt merely recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/data/conffiles)
set(CPACK_STRIP_FILES ON)
# Only the programs' own files: no tests, benchmarks or development files are installed anyway.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_CURRENT_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
