#pragma once

#include "WebOpener.h"

// Hands the address to the desktop, which opens the user's web browser.
class DesktopWebOpener : public WebOpener
{
public:
    bool open(const QUrl& url) override;
};
