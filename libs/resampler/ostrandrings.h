#pragma once

#include <cstddef>
#include <cstdint>

// Rooms for the vector lanes a table stage keeps from call to call
// (ostrand_fir.cpp, ostrandffa_split.inc), each a ring whose pages are
// mapped twice, back to back: a stretch of up to Rows() rows from any row
// below Rows() is contiguous in memory, so rows that slide on through the
// room are never moved back to its start, and the room need hold no more
// than the rows a call reads. A guard page lies before and after each
// room's two views. Where the system cannot map them the rooms stay empty
// and the stages keep the rows in their scratch, moved back as they slide.
class OstrandRings
{
public:
    // The most rooms of one stage (the fast FIR form's three streams of each
    // of two branches).
    static constexpr int kMaxRooms = 6;

    OstrandRings() = default;
    OstrandRings(const OstrandRings &) = delete;
    OstrandRings &operator=(const OstrandRings &) = delete;
    ~OstrandRings();

    // count rooms of at least rows rows of rowBytes bytes each (rowBytes a
    // power of two up to a page); those there are kept, rows and all, where
    // they are as many and large enough (*fresh false), else made anew
    // (*fresh true: nothing in them). False, and no rooms, where they cannot
    // be had (then *fresh is true too).
    bool Make(int count, std::int64_t rows, std::int64_t rowBytes, bool *fresh);
    // Room i's first row, or null without rooms.
    double *Room(int i) const { return i < Count ? Rooms[i] : nullptr; }
    // Rows of each room (at least the rows asked for).
    std::int64_t Rows() const { return RowCount; }

    // Test seam: whether stages use the rings at all (true, the default);
    // false keeps every stage's lanes in its scratch, moved back to its start
    // as they slide. The same samples either way. Not thread-safe against
    // stages running.
    static void Use(bool use);
    static bool InUse();

private:
    void Release();

    void *Base = nullptr;
    std::size_t Span = 0;
    int Count = 0;
    std::int64_t RowCount = 0, RowBytes = 0;
    double *Rooms[kMaxRooms] = {};
};
