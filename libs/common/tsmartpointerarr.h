#pragma once

#include "tarrayallocator.h"

#include <algorithm>
#include <cstdint>

// An owning one-dimensional array: one heap block, reused while it is large
// enough, copied only deep (through Copy), released by the destructor.
// Allocation failures never propagate: the operations return null or false.
// The owner reads Data, Capacity and Size directly.
template <class T>
class TSmartPointerArr
{
public:
    T *Data = nullptr;           // owning; null when empty
    std::uint32_t Capacity = 0;  // elements allocated
    std::uint32_t Size = 0;      // elements in use, Size <= Capacity

    TSmartPointerArr() = default;
    ~TSmartPointerArr() { Release(); }

    // Two arrays never share a block: copies go through Copy, which can fail.
    TSmartPointerArr(const TSmartPointerArr &) = delete;
    TSmartPointerArr &operator=(const TSmartPointerArr &) = delete;

    TSmartPointerArr(TSmartPointerArr &&other) noexcept { TakeFrom(other); }
    TSmartPointerArr &operator=(TSmartPointerArr &&other) noexcept
    {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }

    // n elements; the block is reused (content kept) when the capacity
    // suffices, otherwise replaced by a new one. Null for n = 0 or on failure
    // (the array is then empty).
    T *Create(std::uint32_t n)
    {
        if (n > 0 && Capacity >= n) {
            Size = n;
            return Data;
        }
        Release();
        if (n == 0)
            return nullptr;
        Data = TArrayAllocator::TryNewBlock<T>(n);
        if (!Data)
            return nullptr;
        Capacity = Size = n;
        return Data;
    }

    // Like Create, but the first min(Size, n) elements survive a growth.
    // On allocation failure the old block stays as it was and null is returned.
    T *ReCreateSaveData(std::uint32_t n)
    {
        if (n == 0) {
            Release();
            return nullptr;
        }
        if (Capacity >= n) {
            Size = n;
            return Data;
        }
        T *block = TArrayAllocator::TryNewBlock<T>(n);
        if (!block)
            return nullptr;
        if (Data)
            std::copy(Data, Data + std::min(Size, n), block);
        delete[] Data;
        Data = block;
        Capacity = Size = n;
        return Data;
    }

    // Deep copy of the source's elements in use; the capacity becomes the
    // source's size. An empty source gives an empty array and true.
    bool Copy(const TSmartPointerArr &source)
    {
        if (&source == this)
            return true;
        Release();
        if (source.Capacity == 0 || source.Size == 0)
            return true;
        Data = TArrayAllocator::TryNewBlock<T>(source.Size);
        if (!Data)
            return false;
        std::copy(source.Data, source.Data + source.Size, Data);
        Capacity = Size = source.Size;
        return true;
    }

private:
    void Release()
    {
        delete[] Data;
        Data = nullptr;
        Capacity = Size = 0;
    }

    void TakeFrom(TSmartPointerArr &other)
    {
        Data = other.Data;
        Capacity = other.Capacity;
        Size = other.Size;
        other.Data = nullptr;
        other.Capacity = other.Size = 0;
    }
};
