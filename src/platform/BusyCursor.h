#pragma once

// The wait cursor over the whole program for the lifetime of the object, put back however the
// scope is left. Without a screen (a program or test with no QGuiApplication) it does nothing.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set = false;
};
