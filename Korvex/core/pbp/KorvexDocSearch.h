#pragma once
// Finds plays in a play-by-play document by a probe play (see
// CKorvexSegment::IsSimilar), searching forward in document order.

#include "Korvex/core/pbp/KorvexDocIterator.h"

class UKorvexDocSearch : public UKorvexDocIterator {
public:
    using UKorvexDocIterator::UKorvexDocIterator;

    // The first play at or after the current object that matches the probe;
    // it becomes the current object. anySubType 1 matches plays of any
    // sub-play type, 0 only those of the probe's. nullptr when none does.
    CKorvexSegment* Find(const CKorvexSegment& probe, int anySubType);
};
