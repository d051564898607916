#pragma once

#include "pageprefault.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>

// Every block of the owning arrays comes from here. New elements are
// value-initialised (numbers start at zero), so results never depend on what
// the heap held before.
struct TArrayAllocator
{
    // Failure injection for tests: when FailAfter is n >= 0, the allocation
    // after n successful ones throws std::bad_alloc (and FailAfter becomes -1
    // again). Linux overcommits memory, so a real failure is hard to provoke.
    // The counter is per thread and per binary: each shared library that
    // instantiates the templates has its own copy.
    static inline thread_local long long FailAfter = -1;

    template <class T>
    static T *NewBlock(std::uint32_t count)
    {
        if (FailAfter >= 0 && FailAfter-- == 0)
            throw std::bad_alloc();
        if constexpr (std::is_trivially_default_constructible_v<T>) {
            // The pages first, then the zeros: the stores then only write.
            T *block = new T[count];
            PrefaultBlock(block, sizeof(T) * count);
            std::fill_n(block, count, T());
            return block;
        } else {
            return new T[count]();
        }
    }

    // Returns null instead of throwing.
    template <class T>
    static T *TryNewBlock(std::uint32_t count) noexcept
    {
        try {
            return NewBlock<T>(count);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }
};
