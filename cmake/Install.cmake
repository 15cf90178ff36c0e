# `cmake --install build --prefix P`: the program in P/bin, its shipped data
# (language file, fonts, icons, help, posts, macros, scripts, symbols, title
# frames) in P/share/qzcad8, which the program finds from P/bin, and the
# desktop's parts: the desktop entry, the icon and the MIME types of the
# native drawings. The program writes nothing under P: the user's settings
# and drawings go to the XDG folders (src/platform/user_folders.h).
if(NOT TARGET QZCAD8)
  return()
endif()
install(TARGETS QZCAD8 RUNTIME DESTINATION bin)
install(DIRECTORY
    ${QZ_PROGRAM_DIR}/Lang ${QZ_PROGRAM_DIR}/Fonts ${QZ_PROGRAM_DIR}/Icons ${QZ_PROGRAM_DIR}/Help
    ${QZ_PROGRAM_DIR}/Post ${QZ_PROGRAM_DIR}/MAC ${QZ_PROGRAM_DIR}/Script
    ${QZ_PROGRAM_DIR}/SYMBOL ${QZ_PROGRAM_DIR}/TITLE
  DESTINATION share/qzcad8
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${QZ_PROGRAM_DIR}/QZCAD8.html DESTINATION share/qzcad8)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/qzcad8.xml DESTINATION share/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/qzcad8.svg DESTINATION share/icons/hicolor/scalable/apps)
install(CODE "
  execute_process(COMMAND \${CMAKE_COMMAND}
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/data/desktop/qzcad8.desktop.in
    \"-DPROGRAM=\${CMAKE_INSTALL_PREFIX}/bin/QZCAD8\"
    \"-DOUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/qzcad8.desktop\"
    -P ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake
    COMMAND_ERROR_IS_FATAL ANY)")
