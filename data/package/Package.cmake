# The Debian package's own files and its layout, for "cmake --build build --target package"
# (CPack, set up in cmake/LumisagePackage.cmake). The programs are installed by their own folders
# into PREFIX/lib/lumisage as for any installation; here the data folders go to
# PREFIX/share/lumisage, where architecture-independent files belong, and the install directory
# reaches them through links of the same names. Beside them: the menu entry, the AppStream
# metainfo, the icons, the types of the face files, the manual page and the copyright.
#
# These rules belong to the component "deb", which a plain "cmake --install" leaves out: an
# installation of one's own keeps everything in its install directory.
set(LUMISAGE_APP_ID com.korvane.Lumisage)
set(package_dir ${CMAKE_CURRENT_SOURCE_DIR}/package)
set(package_build ${CMAKE_CURRENT_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${package_build})

# The menu entry: the per-user one, starting the command on the path with the icon of the theme.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/desktop/Lumisage.desktop.in desktop_entry)
string(REPLACE "Exec=\"@LUMISAGE_DIR@/Lumisage\"" "Exec=lumisage" desktop_entry "${desktop_entry}")
string(REPLACE "Icon=@LUMISAGE_DIR@/Lumisage.png" "Icon=${LUMISAGE_APP_ID}" desktop_entry
       "${desktop_entry}")
if(desktop_entry MATCHES "@LUMISAGE_DIR@")
    message(FATAL_ERROR "The package's menu entry still names the install directory")
endif()
file(CONFIGURE OUTPUT ${package_build}/${LUMISAGE_APP_ID}.desktop CONTENT "${desktop_entry}"
     @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/desktop/Lumisage.desktop.in)

# The program icon at every size of the hicolor theme, drawn like the one in the install
# directory, and the manual page and changelog compressed as Debian keeps them.
set(icon_sizes 16 22 24 32 48 64 128 256)
set(theme_icons ${package_build}/icons/scalable/apps/${LUMISAGE_APP_ID}.svg)
foreach(size ${icon_sizes})
    list(APPEND theme_icons ${package_build}/icons/${size}x${size}/apps/${LUMISAGE_APP_ID}.png)
endforeach()
add_custom_command(
    OUTPUT ${theme_icons}
    COMMAND ${LUMISAGE_GENERATOR_ENV} $<TARGET_FILE:lumisage-hairgen> --theme-icons
            ${package_build}/icons ${LUMISAGE_APP_ID}
    DEPENDS lumisage-hairgen
    COMMENT "Drawing the program icon for the icon theme"
    VERBATIM)
set(compressed)
foreach(file lumisage.1 changelog)
    add_custom_command(
        OUTPUT ${package_build}/${file}.gz
        COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${package_dir}/${file}
                ${package_build}/${file}.gz
        DEPENDS ${package_dir}/${file}
        VERBATIM)
    list(APPEND compressed ${package_build}/${file}.gz)
endforeach()
add_custom_target(lumisage_package_files ALL DEPENDS ${theme_icons} ${compressed})

set(data_folders Faces Shapes Short Medium Long Char Male Help)
set(shared_data share/lumisage)
foreach(folder ${data_folders})
    install(DIRECTORY ${LUMISAGE_STAGE_DIR}/${folder} DESTINATION ${shared_data}
            COMPONENT deb EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${artwork} DESTINATION ${shared_data} COMPONENT deb EXCLUDE_FROM_ALL)
# The links: PREFIX/lib/lumisage/Faces -> ../../share/lumisage/Faces, and so on.
set(linked ${data_folders})
foreach(file ${artwork})
    get_filename_component(name ${file} NAME)
    list(APPEND linked ${name})
endforeach()
install(CODE "
    foreach(name ${linked})
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LUMISAGE_INSTALL_DIR}/\${name}\")
        message(STATUS \"Installing: \${link} -> ../../${shared_data}/\${name}\")
        file(CREATE_LINK ../../${shared_data}/\${name} \${link} SYMBOLIC)
    endforeach()"
    COMPONENT deb EXCLUDE_FROM_ALL)

install(FILES ${package_build}/${LUMISAGE_APP_ID}.desktop DESTINATION share/applications
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${package_dir}/${LUMISAGE_APP_ID}.metainfo.xml DESTINATION share/metainfo
        COMPONENT deb EXCLUDE_FROM_ALL)
install(DIRECTORY ${package_build}/icons/ DESTINATION share/icons/hicolor
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${package_dir}/lumisage.xml DESTINATION share/mime/packages
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${package_build}/lumisage.1.gz DESTINATION share/man/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${package_dir}/copyright DESTINATION share/doc/lumisage
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${package_build}/changelog.gz DESTINATION share/doc/lumisage
        RENAME changelog.Debian.gz COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${package_dir}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME lumisage COMPONENT deb EXCLUDE_FROM_ALL)
