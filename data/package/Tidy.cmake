# Run by CPack once the Debian package is written (CPACK_POST_BUILD_SCRIPTS): takes out the
# maintainer scripts CPack adds to call ldconfig, which nothing in the package needs, and
# builds the package again from the same files.
foreach(package ${CPACK_PACKAGE_FILES})
    set(tree "${package}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}"
                    COMMAND_ERROR_IS_FATAL ANY)
    foreach(script postinst postrm)
        file(READ "${tree}/DEBIAN/${script}" text OFFSET 0 LIMIT 4096)
        string(REGEX REPLACE "#![^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n\tldconfig\nfi\n|[ \t\n]"
               "" rest "${text}")
        if(NOT rest STREQUAL "")
            message(FATAL_ERROR "${script} of ${package} does more than call ldconfig:\n${text}")
        endif()
        file(REMOVE "${tree}/DEBIAN/${script}")
    endforeach()
    execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
