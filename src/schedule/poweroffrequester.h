#pragma once

#include <QString>

#include <functional>

// Asks the system to switch the computer off. The answer arrives later through done: ok is
// false when the request could not be made or was refused, with a reason to show the user.
class PowerOffRequester
{
public:
    using Done = std::function<void(bool ok, const QString& error)>;

    virtual ~PowerOffRequester() = default;
    virtual void requestPowerOff(Done done) = 0;
};
