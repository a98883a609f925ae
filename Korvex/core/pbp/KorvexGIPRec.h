#pragma once
// The running state of a period (the score and whatever else the sport
// carries from event to event). The sport's event class makes, computes and
// stores it; the core only moves it from one event to the next. It is
// recomputed from the events and never stored in the match file.

#include "Platform/RuntimeClass.h"

class IKorvexGIPRec : public CObject {
    DECLARE_RUNTIME_CLASS(IKorvexGIPRec)
public:
    virtual void CopyFrom(const IKorvexGIPRec& other) = 0;
    virtual bool IsEqual(const IKorvexGIPRec& other) const = 0;
    // The record of an event that has not been given a state yet.
    virtual bool IsEmpty() const = 0;
    bool operator==(const IKorvexGIPRec& other) const { return IsEqual(other); }
    bool operator!=(const IKorvexGIPRec& other) const { return !IsEqual(other); }

protected:
    IKorvexGIPRec() = default;
    IKorvexGIPRec(const IKorvexGIPRec&) = default;
    IKorvexGIPRec& operator=(const IKorvexGIPRec&) = default;
};
