#pragma once

#include <QTest>
#include <QtGlobal>

// A test that cannot run on this machine (the landmark model is not installed, say) fails, so a
// machine without what the tests need is never green while untested. Setting
// LUMISAGE_ALLOW_SKIPS=1 by hand turns the failure into a skip, for a machine known to lack it.
inline bool lumisageSkipsAllowed()
{
    return qEnvironmentVariableIntValue("LUMISAGE_ALLOW_SKIPS") == 1;
}

#define LUMISAGE_SKIP_OR_FAIL(reason)                                                              \
    do {                                                                                           \
        if (lumisageSkipsAllowed())                                                                \
            QSKIP(reason);                                                                         \
        QFAIL(reason " (set LUMISAGE_ALLOW_SKIPS=1 to skip instead)");                             \
    } while (false)
