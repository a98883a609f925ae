#include "Korvex/core/pbp/KorvexNodeID.h"

#include <atomic>

uint32_t UKorvexNodeID::Next() {
    static std::atomic<uint32_t> last{0};
    uint32_t id = ++last;
    // After four billion objects the count wraps; 0 stays "none".
    while (id == 0) id = ++last;
    return id;
}
