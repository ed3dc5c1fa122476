# Install layout and the Debian package: the binary, the content beside it under share/, the desktop
# entry, icons drawn at build time and the AppStream metadata.
include(GNUInstallDirs)

set(VH_APP_ID org.vornhald.Vornhald)
set(VH_ICON_SIZES 16 24 32 48 64 128 256 512)

add_executable(vh_make_icons ${PROJECT_SOURCE_DIR}/tools/MakeIcons.cpp)
vh_set_warnings(vh_make_icons)
set(VH_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(VH_ICON_FILES)
foreach(size IN LISTS VH_ICON_SIZES)
    list(APPEND VH_ICON_FILES ${VH_ICON_DIR}/${size}x${size}/apps/${VH_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${VH_ICON_FILES}
    COMMAND vh_make_icons ${VH_ICON_DIR} ${VH_APP_ID} ${VH_ICON_SIZES}
    DEPENDS vh_make_icons
    COMMENT "Drawing the icons")
add_custom_target(vh_icons ALL DEPENDS ${VH_ICON_FILES})

configure_file(${PROJECT_SOURCE_DIR}/packaging/${VH_APP_ID}.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/${VH_APP_ID}.metainfo.xml @ONLY)

install(TARGETS vornhald RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vornhald/content
        PATTERN "README.md" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${VH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${VH_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornhald)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vornhald developers")
set(CPACK_PACKAGE_CONTACT "Vornhald developers <developers@vornhald.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D tower-defence game with a 40-level campaign")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Waves of creeps walk their routes while you build, upgrade, sell and turn towers,\n fire abilities, buy perks and take over a tower's weapon in first person.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Library dependencies come from the binary itself; the font and the sound font are read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm")
set(CPACK_STRIP_FILES ON)
include(CPack)
