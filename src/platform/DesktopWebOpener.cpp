/*
 * Passes valid addresses to the desktop; an invalid one returns false.
 */
#include "DesktopWebOpener.h"

#include <QDesktopServices>

bool DesktopWebOpener::open(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
