#include "Korvex/core/pbp/ZorLibObjectPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if ZORLIB_OBJECT_POOL

namespace {

// Blocks of 64 kB, aligned to their size so that an object's block is found
// from its address; objects of up to 512 bytes, by size rounded up to 16.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGrain;
// Empty blocks kept for the next objects (a long match read again after
// another fills these without a page met anew). Beyond these, an empty
// block's pages are left for the kernel to take back when it needs them:
// until it does, the next long match finds them present, as it would find
// the general heap's.
constexpr std::size_t kKeptEmpty = 128;
// Blocks are mapped a few at a time, twice as many each time up to this.
constexpr std::size_t kMostMapped = 8;

struct SFree {
    SFree* next;
};

struct SBlock {
    std::size_t objectSize;
    std::size_t live = 0;    // objects in use
    std::size_t used = 0;    // bytes placed from the start of the block
    SFree* free = nullptr;   // objects given back, to be used again
    bool listed = false;     // among its class's other blocks with room
};

// The objects start on a cache line after the block's header.
constexpr std::size_t kFirst = (sizeof(SBlock) + 63) / 64 * 64;

struct SClass {
    SBlock* current = nullptr;      // where new objects go
    std::vector<SBlock*> withRoom;  // other blocks with objects given back
};

struct SPool {
    std::mutex lock;
    SClass classes[kClasses];
    std::vector<SBlock*> empty;
    std::size_t nextMapped = 1;
};

SPool& Pool() {
    // Never destroyed: objects may be freed by other static destructors.
    static SPool* pool = new SPool;
    return *pool;
}

SBlock* BlockOf(void* p) {
    return reinterpret_cast<SBlock*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockSize - 1));
}

bool HasRoom(const SBlock& b) { return b.free || b.used + b.objectSize <= kBlockSize; }

// Maps the next few blocks into the empty ones. Their pages are made
// present at once: a page met for the first time costs a trap into the
// kernel, and a long match read from its file meets hundreds of them one by
// one, which on a busy machine costs far more than filling them together.
void MapBlocks(SPool& pool) {
    const std::size_t blocks = pool.nextMapped;
    pool.nextMapped = std::min(pool.nextMapped * 2, kMostMapped);
    const std::size_t bytes = blocks * kBlockSize;
    // With room to start at a block's alignment; what is left over goes back.
    void* mapped = ::mmap(nullptr, bytes + kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto from = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (from + kBlockSize - 1) & ~(kBlockSize - 1);
    if (start > from) ::munmap(mapped, start - from);
    ::munmap(reinterpret_cast<void*>(start + bytes), from + kBlockSize - start);
    // A kernel that cannot fill them leaves the pages to come as they are met.
    (void)::madvise(reinterpret_cast<void*>(start), bytes, MADV_POPULATE_WRITE);
    for (std::size_t i = blocks; i-- > 0;) pool.empty.push_back(reinterpret_cast<SBlock*>(start + i * kBlockSize));
}

SBlock* NewBlock(SPool& pool, std::size_t objectSize) {
    if (pool.empty.empty()) MapBlocks(pool);
    SBlock* block = pool.empty.back();
    pool.empty.pop_back();
    new (block) SBlock{objectSize};
    block->used = kFirst;
    return block;
}

}  // namespace

void* ZorLibAllocateObject(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t rounded = (size + kGrain - 1) / kGrain * kGrain;
    SPool& pool = Pool();
    const std::lock_guard<std::mutex> held(pool.lock);
    SClass& c = pool.classes[rounded / kGrain - 1];
    if (!c.current || !HasRoom(*c.current)) {
        c.current = nullptr;
        if (!c.withRoom.empty()) {
            c.current = c.withRoom.back();
            c.withRoom.pop_back();
            c.current->listed = false;
        } else {
            c.current = NewBlock(pool, rounded);
        }
    }
    SBlock& b = *c.current;
    ++b.live;
    // Forward through the block first, so that objects made one after
    // another lie one after another.
    if (b.used + b.objectSize <= kBlockSize) {
        void* p = reinterpret_cast<char*>(&b) + b.used;
        b.used += b.objectSize;
        return p;
    }
    SFree* f = b.free;
    b.free = f->next;
    return f;
}

void ZorLibFreeObject(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    SPool& pool = Pool();
    const std::lock_guard<std::mutex> held(pool.lock);
    SBlock* b = BlockOf(p);
    SClass& c = pool.classes[b->objectSize / kGrain - 1];
    --b->live;
    if (b->live == 0 && b == c.current) {
        // The block where new objects go starts again from its start.
        b->free = nullptr;
        b->used = kFirst;
        return;
    }
    if (b->live == 0) {
        // Its objects are all gone: the block goes back to the empty ones.
        if (b->listed) {
            for (auto it = c.withRoom.begin(); it != c.withRoom.end(); ++it)
                if (*it == b) {
                    c.withRoom.erase(it);
                    break;
                }
        }
        if (pool.empty.size() >= kKeptEmpty) (void)::madvise(b, kBlockSize, MADV_FREE);
        pool.empty.push_back(b);
        return;
    }
    auto* f = static_cast<SFree*>(p);
    f->next = b->free;
    b->free = f;
    if (!b->listed && b != c.current) {
        b->listed = true;
        c.withRoom.push_back(b);
    }
}

#else

void* ZorLibAllocateObject(std::size_t size) { return ::operator new(size); }

// Not the sized form: clang declares it only with -fsized-deallocation.
void ZorLibFreeObject(void* p, std::size_t) noexcept { ::operator delete(p); }

#endif
