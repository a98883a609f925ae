#pragma once
// Progress of long work (a report run) with a way for the user to stop it.
// The program shows it in a dialog; tests script it.

#include <string>

class IKorvexProgress {
public:
    virtual ~IKorvexProgress() = default;
    virtual void Begin(const std::string& title, int steps) = 0;
    // The next step is starting; false when the user asked to stop.
    virtual bool Step(const std::string& text) = 0;
    virtual void End() = 0;
};
