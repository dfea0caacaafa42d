# The hardening a distribution builds its programs with: position-independent executables, the
# relocations read-only once they are done and every symbol bound at start (relro, now), stack
# protection, and the checked variants of the C library's string and memory functions where
# the compiler can tell the buffer sizes (which needs optimisation). The sanitizer and fuzzing
# builds do their own checking and go without.
include(CheckPIESupported)
check_pie_supported()
if(NOT LUMISAGE_SANITIZE AND NOT LUMISAGE_FUZZ)
    add_compile_options(-fstack-protector-strong
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro,-z,now)
endif()
