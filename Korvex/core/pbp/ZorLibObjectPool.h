#pragma once
// Where the objects of a play-by-play tree live in memory. A match holds
// tens of thousands of them, made one by one as plays are entered (among
// everything else an entry allocates) or as the match file is read, and
// walked end to end by a rebuild, a check and a save. From the general heap
// they came out scattered over the memory between the other blocks, so a
// walk waited for each object in turn; here they are placed one after
// another in blocks of their own, in the order they are made, so that a
// walk in document order reads memory forward. A block whose objects are all
// gone is used again from its start. Any thread.
//
// Only the tree's objects (IZorLibEditableObject's operator new), and what
// the sport's objects work out and keep beside them for a walk to read,
// come here.
// Under a sanitizer every object comes from the general heap, where the
// sanitizer watches it.

#include <cstddef>

// GCC names the sanitizers with macros; clang answers __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZORLIB_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(ZORLIB_UNDER_SANITIZER)
#define ZORLIB_OBJECT_POOL 0
#else
#define ZORLIB_OBJECT_POOL 1
#endif

void* ZorLibAllocateObject(std::size_t size);
// size: as given to ZorLibAllocateObject for p.
void ZorLibFreeObject(void* p, std::size_t size) noexcept;
