# Where `cmake --install` puts things, and the Debian package CPack makes of
# them (cpack -G DEB in the build folder: drevin-tools_VERSION_ARCH.deb).
#
#   bin/                         tavorin, kolvane, drevin, drevin-launch
#   share/drevin/support/        DREVIN.FNT, DREVIN.PAL, pellicor.com
#   share/applications/          tavorin.desktop, kolvane.desktop
#   share/icons/hicolor/*/apps/  tavorin.png, kolvane.png
#   share/mime/packages/         drevin-tools.xml (the .sen and palette file types)
#   share/bash-completion/completions/  drevin, tavorin, kolvane, drevin-launch
#   share/man/man1/              tavorin.1.gz, kolvane.1.gz, drevin.1.gz, drevin-launch.1.gz
#   share/man/man5/              drevin-script.5.gz
#   share/doc/drevin-tools/      README.md, changelog.gz, copyright
include(GNUInstallDirs)

add_subdirectory(${CMAKE_SOURCE_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging)

# Folders readable by everyone, whatever the umask of the one installing.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ${DREVIN_PROGRAMS} drevin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/drevin-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
# pellicor.com is a program (a shell script here) and keeps its run bit.
foreach(file ${DREVIN_SUPPORT_FILES})
  if(file MATCHES "pellicor\\.com$")
    install(PROGRAMS ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/drevin/support)
  else()
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/drevin/support)
  endif()
endforeach()
set(DREVIN_DESKTOP_ENTRIES "")
foreach(program ${DREVIN_PROGRAMS})
  list(APPEND DREVIN_DESKTOP_ENTRIES ${CMAKE_SOURCE_DIR}/packaging/${program}.desktop)
endforeach()
install(FILES ${DREVIN_DESKTOP_ENTRIES} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# shared-mime-info's trigger (update-mime-database) takes the file types in.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/drevin-tools.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# bash-completion loads a command's completion by its name: one file, under each.
foreach(command drevin ${DREVIN_PROGRAMS} drevin-launch)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/completion/drevin DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${command})
endforeach()
install(DIRECTORY ${DREVIN_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${DREVIN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${DREVIN_MAN5_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${DREVIN_DOC_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/drevin-tools)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME drevin-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tavorin and Kolvane, the Drevin scenario and palette editors")
set(CPACK_PACKAGE_DESCRIPTION
    "Native versions of the two authoring tools of the falling-block game Drevin:
Tavorin, the keyboard-driven scenario editor, and Kolvane, the mouse-driven
palette editor, on an emulated PC, in a window or headless from a script.
It comes with drevin, the companion command line for the game's files.")
set(CPACK_PACKAGE_CONTACT "Drevin tools maintainers <maintainers@drevin-tools.invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Editors for a game's files, not a game.
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the runtime packages of SDL2, libpng and the C++ library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
