# Run by CPack once the Debian package is written (CPACK_POST_BUILD_SCRIPTS), to finish it as
# Debian's own tools would:
# - the maintainer scripts CPack adds to call ldconfig go: the package's shared objects are the
#   program's modules, opened by their path, and no library of the system's;
# - the programs and modules lose the compiler's .comment and .note sections, as dh_strip
#   takes them out (the list of checksums follows);
# and the package is built again from the same files.
foreach(package ${CPACK_PACKAGE_FILES})
    set(tree "${package}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}"
                    COMMAND_ERROR_IS_FATAL ANY)
    foreach(script postinst postrm)
        if(NOT EXISTS "${tree}/DEBIAN/${script}")
            continue()
        endif()
        file(READ "${tree}/DEBIAN/${script}" text OFFSET 0 LIMIT 4096)
        string(REGEX REPLACE "#![^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n\tldconfig\nfi\n|[ \t\n]"
               "" rest "${text}")
        if(NOT rest STREQUAL "")
            message(FATAL_ERROR "${script} of ${package} does more than call ldconfig:\n${text}")
        endif()
        file(REMOVE "${tree}/DEBIAN/${script}")
    endforeach()

    file(READ "${tree}/DEBIAN/md5sums" sums)
    file(GLOB programs LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/lib/lumisage/*")
    foreach(program ${programs})
        if(IS_SYMLINK "${tree}/${program}")
            continue()
        endif()
        file(READ "${tree}/${program}" magic LIMIT 4 HEX)
        if(NOT magic STREQUAL "7f454c46")
            continue()
        endif()
        file(MD5 "${tree}/${program}" before)
        execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                                "${tree}/${program}"
                        COMMAND_ERROR_IS_FATAL ANY)
        file(MD5 "${tree}/${program}" after)
        string(REPLACE "${before}  ${program}\n" "${after}  ${program}\n" sums "${sums}")
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")

    execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
