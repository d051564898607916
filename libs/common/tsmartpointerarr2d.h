#pragma once

#include "tarrayallocator.h"

#include <algorithm>
#include <cstdint>

// An owning two-dimensional array: a table of separately allocated rows, so a
// row can be handed out as a plain pointer to its elements. Element (r, c) is
// Data[r][c]. Reuse, copying and failure handling follow TSmartPointerArr.
template <class T>
class TSmartPointerArr2D
{
public:
    T **Data = nullptr;                // owning table of RowCapacity owning rows
    std::uint32_t RowCapacity = 0;     // rows allocated
    std::uint32_t ColumnCapacity = 0;  // elements allocated in every row
    std::uint32_t Rows = 0;            // rows in use
    std::uint32_t Columns = 0;         // columns in use

    TSmartPointerArr2D() = default;
    ~TSmartPointerArr2D() { Release(); }

    TSmartPointerArr2D(const TSmartPointerArr2D &) = delete;
    TSmartPointerArr2D &operator=(const TSmartPointerArr2D &) = delete;

    TSmartPointerArr2D(TSmartPointerArr2D &&other) noexcept { TakeFrom(other); }
    TSmartPointerArr2D &operator=(TSmartPointerArr2D &&other) noexcept
    {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }

    // rows x columns; reused (content kept) when both capacities suffice,
    // otherwise replaced. Null for a zero size or on failure (array empty).
    T **Create(std::uint32_t rows, std::uint32_t columns)
    {
        if (rows > 0 && columns > 0 && RowCapacity >= rows && ColumnCapacity >= columns) {
            Rows = rows;
            Columns = columns;
            return Data;
        }
        Release();
        if (rows == 0 || columns == 0)
            return nullptr;
        Data = NewTable(rows, columns);
        if (!Data)
            return nullptr;
        RowCapacity = Rows = rows;
        ColumnCapacity = Columns = columns;
        return Data;
    }

    // Like Create, but the overlapping min(Rows, rows) x min(Columns, columns)
    // block survives a growth. A growth on either axis reallocates every row
    // with exactly the requested sizes. On failure the array stays whole.
    T **ReCreateSaveData(std::uint32_t rows, std::uint32_t columns)
    {
        if (rows == 0 || columns == 0) {
            Release();
            return nullptr;
        }
        if (RowCapacity >= rows && ColumnCapacity >= columns) {
            Rows = rows;
            Columns = columns;
            return Data;
        }
        T **table = NewTable(rows, columns);
        if (!table)
            return nullptr;
        const std::uint32_t keptRows = std::min(Rows, rows);
        const std::uint32_t keptColumns = std::min(Columns, columns);
        for (std::uint32_t r = 0; r < keptRows; ++r)
            std::copy(Data[r], Data[r] + keptColumns, table[r]);
        Release();
        Data = table;
        RowCapacity = Rows = rows;
        ColumnCapacity = Columns = columns;
        return Data;
    }

    // Deep copy of the rows and columns in use. Unlike the one-dimensional
    // form, copying an empty array reports false (and leaves this one empty).
    bool Copy(const TSmartPointerArr2D &source)
    {
        if (&source == this)
            return Data != nullptr;
        Release();
        if (!Create(source.Rows, source.Columns))
            return false;
        for (std::uint32_t r = 0; r < Rows; ++r)
            std::copy(source.Data[r], source.Data[r] + Columns, Data[r]);
        return true;
    }

private:
    // A table of rows rows of columns elements each, or null with nothing left
    // allocated.
    static T **NewTable(std::uint32_t rows, std::uint32_t columns)
    {
        T **table = TArrayAllocator::TryNewBlock<T *>(rows);
        if (!table)
            return nullptr;
        for (std::uint32_t r = 0; r < rows; ++r) {
            table[r] = TArrayAllocator::TryNewBlock<T>(columns);
            if (!table[r]) {
                FreeTable(table, r);
                return nullptr;
            }
        }
        return table;
    }

    static void FreeTable(T **table, std::uint32_t rowCount)
    {
        if (!table)
            return;
        for (std::uint32_t r = 0; r < rowCount; ++r)
            delete[] table[r];
        delete[] table;
    }

    void Release()
    {
        FreeTable(Data, RowCapacity);
        Data = nullptr;
        RowCapacity = ColumnCapacity = Rows = Columns = 0;
    }

    void TakeFrom(TSmartPointerArr2D &other)
    {
        Data = other.Data;
        RowCapacity = other.RowCapacity;
        ColumnCapacity = other.ColumnCapacity;
        Rows = other.Rows;
        Columns = other.Columns;
        other.Data = nullptr;
        other.RowCapacity = other.ColumnCapacity = other.Rows = other.Columns = 0;
    }
};
