# Run by CPack before it writes the package of a build made with sanitizers: refuses.
message(FATAL_ERROR "This build folder is built with sanitizers (LUMISAGE_SANITIZE or "
        "LUMISAGE_FUZZ), whose programs are not for installing: build the package in a folder "
        "configured without them, for example\n"
        "  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo\n"
        "  cmake --build build --target package")
