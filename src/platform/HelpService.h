#pragma once

#include <QString>

// The help pages of the install directory's Help/ folder, shown in the program's own,
// reused, non-modal help window.
class HelpService
{
public:
    virtual ~HelpService() = default;
    virtual void showContents() = 0;
    // A topic by its identifier, such as "SHM_contents0011".
    virtual void showTopic(const QString& topicId) = 0;
    // A topic by its context number, such as 9.
    virtual void showContext(int contextNumber) = 0;
};
