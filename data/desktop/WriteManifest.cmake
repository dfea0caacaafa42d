# Writes Lumisage.manifest into an install directory: every file the installation brings, one a
# line as "SIZE PATH" (size in bytes, path relative to the install directory with "/").
# The uninstaller removes what the list names (and what Lumisage keeps there of the user's:
# gallery pictures, own faces and hairstyles) and leaves everything else; Lumisage records its
# folder as the installation only when the list is there and matches its program files.
#
#   LUMISAGE_MANIFEST_SOURCE  the staged install directory, whose folders are installed whole
#   LUMISAGE_MANIFEST_DIR     the install directory to describe; when not given, the one that
#                             "cmake --install" has just filled (below DESTDIR and the prefix)
#
# Runs with "cmake -P" when the build stages the installation, and from the install script.
if(NOT DEFINED LUMISAGE_MANIFEST_DIR)
    set(LUMISAGE_MANIFEST_DIR "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/lumisage")
endif()

# What the installation rules put into the install directory: the programs, the face finder
# and segmenter modules Lumisage opens beside itself, the artwork and the data folders with all they hold.
set(files Lumisage UninstallLumisage LumisageFaceFinder.so LumisageSegmenter.so Banner.png
    Lumisage.png)
foreach(folder Faces Shapes Short Medium Long Char Male Help)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${LUMISAGE_MANIFEST_SOURCE}"
         "${LUMISAGE_MANIFEST_SOURCE}/${folder}/*")
    list(APPEND files ${found})
endforeach()
list(SORT files)

set(text "# The files of this Lumisage installation: size in bytes, then the path.\n")
string(APPEND text "# The uninstaller removes these and leaves whatever else is put here.\n")
foreach(file ${files})
    set(path "${LUMISAGE_MANIFEST_DIR}/${file}")
    if(IS_SYMLINK "${path}" OR IS_DIRECTORY "${path}" OR NOT EXISTS "${path}")
        continue()
    endif()
    file(SIZE "${path}" size)
    string(APPEND text "${size} ${file}\n")
endforeach()
file(WRITE "${LUMISAGE_MANIFEST_DIR}/Lumisage.manifest" "${text}")
