#pragma once

#include <QUrl>

// Opens a web page in the user's browser; false when nothing could open it.
class WebOpener
{
public:
    virtual ~WebOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};
