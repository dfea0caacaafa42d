# lumisage_add_test(NAME SOURCES src... LIBS lib... [XVFB] [LABELS l...])
# Qt Test programs run offscreen unless marked XVFB; those need a real X server
# and run under a private Xvfb (tests/support/with-xvfb.sh), labelled "xvfb" so they can be
# run alone.
function(lumisage_add_test name)
    cmake_parse_arguments(T "XVFB" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_definitions(${name} PRIVATE
        LUMISAGE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        LUMISAGE_STAGE_DIR="${LUMISAGE_STAGE_DIR}"
        LUMISAGE_TOOLS_DIR="${LUMISAGE_TOOLS_DIR}")
    if(T_XVFB)
        add_test(NAME ${name}
                 COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-xvfb.sh $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES LABELS "xvfb;${T_LABELS}" RUN_SERIAL TRUE)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "offscreen;${T_LABELS}"
                             ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
