#pragma once
// The id a match object goes by outside the program (the webcast's
// play-by-play nodes): a 32-bit number, never 0, given when first asked for
// and different for every object of the process. A copy of an object is a
// different object, so it gets an id of its own.

#include <cstdint>

class UKorvexNodeID {
public:
    UKorvexNodeID() = default;
    UKorvexNodeID(const UKorvexNodeID&) {}
    UKorvexNodeID& operator=(const UKorvexNodeID&) { return *this; }

    uint32_t Get() const {
        if (m_id == 0) m_id = Next();
        return m_id;
    }

private:
    static uint32_t Next();

    mutable uint32_t m_id = 0;
};
