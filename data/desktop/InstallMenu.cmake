# Run by "cmake --install": writes the program group "Lumisage" (the menu entries of the program
# and of its uninstaller) into the user's applications folder, pointing at the installed program.
# When installing into a staging root (DESTDIR) for a package, the entries go below the prefix
# instead, so the build machine's home folder is never touched.
set(lumisage_dir "${CMAKE_INSTALL_PREFIX}/lib/lumisage")
if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
    set(menu_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/Lumisage")
elseif(DEFINED ENV{XDG_DATA_HOME} AND IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
    set(menu_dir "$ENV{XDG_DATA_HOME}/applications/Lumisage")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(menu_dir "$ENV{HOME}/.local/share/applications/Lumisage")
else()
    message(WARNING "No home folder: the menu entries of Lumisage are not installed.")
    return()
endif()

# Exec lines quote the path; inside quotes these characters need a backslash.
string(REPLACE "\\" "\\\\" exec_dir "${lumisage_dir}")
string(REPLACE "\"" "\\\"" exec_dir "${exec_dir}")
string(REPLACE "`" "\\`" exec_dir "${exec_dir}")
string(REPLACE "$" "\\$" exec_dir "${exec_dir}")

file(MAKE_DIRECTORY "${menu_dir}")
foreach(entry Lumisage UninstallLumisage)
    file(READ "${LUMISAGE_DESKTOP_TEMPLATES}/${entry}.desktop.in" text)
    string(REPLACE "Exec=\"@LUMISAGE_DIR@" "Exec=\"${exec_dir}" text "${text}")
    string(REPLACE "@LUMISAGE_DIR@" "${lumisage_dir}" text "${text}")
    message(STATUS "Installing: ${menu_dir}/${entry}.desktop")
    file(WRITE "${menu_dir}/${entry}.desktop" "${text}")
endforeach()
