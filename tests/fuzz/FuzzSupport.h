#pragma once

#include <QCoreApplication>

// What every fuzz target needs before its first input: one application object, for the
// picture readers' plugins and the translations of their messages.
inline void ensureFuzzApplication()
{
    static int argc = 1;
    static char name[] = "lumisage-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A broken promise of the code under test: libFuzzer keeps the input that led here.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            __builtin_trap();                                                                      \
    } while (false)
