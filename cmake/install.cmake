# Where `cmake --install` puts the programs, and the packages CPack makes from that: a .deb on Linux, an
# NSIS installer on Windows.
include(GNUInstallDirs)

set(CVM_PROGRAMS "")
foreach(prog cvm-console cvmctl cvm-sim)
  if(TARGET ${prog})
    list(APPEND CVM_PROGRAMS ${prog})
  endif()
endforeach()
install(TARGETS ${CVM_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  # As on the machines the system runs on: the message tables in "rsrc" in the program's folder.
  install(FILES ${CVM_RSRC} DESTINATION ${CMAKE_INSTALL_BINDIR}/rsrc)
  # The Qt libraries and plug-ins (platform, styles, serial port) beside the programs.
  set(_qtbin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  if(TARGET Qt6::qmake)
    get_target_property(_qmake Qt6::qmake IMPORTED_LOCATION)
    get_filename_component(_qmakebin "${_qmake}" DIRECTORY)
    list(APPEND _qtbin "${_qmakebin}")
  endif()
  find_program(CVM_WINDEPLOYQT windeployqt HINTS ${_qtbin} REQUIRED)
  foreach(prog IN LISTS CVM_PROGRAMS)
    install(CODE "
      execute_process(COMMAND \"${CVM_WINDEPLOYQT}\" --no-translations --no-system-d3d-compiler
                      --dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
                      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${prog}.exe\"
                      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
  # The MinGW run-time DLLs, when the compiler is MinGW (windeployqt adds MSVC's own).
  if(MINGW)
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)
  endif()
else()
  # Found by the programs relative to their own folder: <prefix>/bin/../share/corvane-console/rsrc.
  install(FILES ${CVM_RSRC} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane-console/rsrc)
  install(FILES packaging/linux/corvane-console.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/linux/corvane-console.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Man pages compressed, as Debian keeps them.
  set(_man "")
  foreach(page cvmctl.1 cvm-sim.1)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/${page}
                               ${CMAKE_BINARY_DIR}/man/${page}
                       COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
                       DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/${page} VERBATIM)
    list(APPEND _man ${CMAKE_BINARY_DIR}/man/${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${_man})
  install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME corvane-console)
set(CPACK_PACKAGE_VENDOR "Corvane Console developers")
set(CPACK_PACKAGE_CONTACT "Corvane Console developers <corvane-console@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Console for Corvane optical-fibre audio transport systems")
set(CPACK_PACKAGE_DESCRIPTION "Watch, control, route, save and load a Corvane system of up to 16 units over one \
serial port, build one off-line, and update its firmware. Contains the desktop console cvm-console, the \
command-line tool cvmctl and the simulator cvm-sim.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Corvane Console")
set(CPACK_PACKAGE_EXECUTABLES cvm-console "Corvane Console")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR NSIS)
  set(CPACK_NSIS_DISPLAY_NAME "Corvane Console")
  set(CPACK_NSIS_PACKAGE_NAME "Corvane Console ${PROJECT_VERSION}")
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\cvm-console.exe")
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
  set(CPACK_NSIS_MENU_LINKS "bin/cvm-console.exe" "Corvane Console")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # Per-user settings stay in HKCU\Software\Belmara\CvmV2 when the programs are removed, as user data does.
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  find_program(CVM_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CVM_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), \
libqt6network6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6serialport6 (>= 6.4)")
  endif()
endif()
include(CPack)
