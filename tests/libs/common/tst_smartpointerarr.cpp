/*
 * Exercises the one- and two-dimensional smart arrays through their public fields: storage reuse,
 * growth, copying, moving, release and failed allocation. A typical test creates an array, fills
 * it with values that encode their position, performs one operation, then compares pointers,
 * sizes, capacities and contents. Capacity is checked apart from size because it decides whether a
 * request reuses the old block or allocates a new one. Allocation failures come from a static
 * counter in the allocator, set through a scoped helper so that it is switched off again before
 * later allocations.
 */
#include "tsmartpointerarr.h"
#include "tsmartpointerarr2d.h"

#include <QTest>

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace {

// Fills a 1-D array with 0, 1, 2, ...
void fillSequence(TSmartPointerArr<int> &a)
{
    std::iota(a.Data, a.Data + a.Size, 0);
}

// Fills a 2-D array with 100 * row + column.
void fillGrid(TSmartPointerArr2D<int> &a)
{
    // The value tells where an element came from, so a swapped row or shifted column shows up: row
    // 2, column 3 holds 203. Positions stay distinct only up to 100 columns; the tests fill at
    // most 8.
    for (std::uint32_t r = 0; r < a.Rows; ++r)
        for (std::uint32_t c = 0; c < a.Columns; ++c)
            a.Data[r][c] = int(100 * r + c);
}

bool isEmpty(const TSmartPointerArr<int> &a)
{
    // Checks the capacity as well as the pointer, since a capacity left behind after a release
    // would make the next Create count on storage that is gone.
    return !a.Data && a.Capacity == 0 && a.Size == 0;
}

bool isEmpty(const TSmartPointerArr2D<int> &a)
{
    return !a.Data && a.RowCapacity == 0 && a.ColumnCapacity == 0 && a.Rows == 0 && a.Columns == 0;
}

// Makes the allocation after `successes` successful ones fail, for one scope.
struct FailingAllocation
{
    explicit FailingAllocation(long long successes) { TArrayAllocator::FailAfter = successes; }
    // Switches the injection off instead of restoring an earlier value, so these scopes must not
    // be nested. Being a destructor, it also runs when a failing QVERIFY returns from the test
    // early, which keeps the failure from leaking into the next test.
    ~FailingAllocation() { TArrayAllocator::FailAfter = -1; }
};

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data runs first and
// supplies the rows for the slot of the same name, which then runs once for each row.
class TestSmartPointerArr : public QObject
{
    Q_OBJECT

private slots:
    void createReusesStorageWithinCapacity();
    void zeroSizeReleases();
    void newElementsStartAtZero_data();
    void newElementsStartAtZero();
    void reCreateKeepsOverlap_data();
    void reCreateKeepsOverlap();
    void copyIsDeepAndSizedToUse();
    void failedAllocationLeavesOneDimensionalArray_data();
    void failedAllocationLeavesOneDimensionalArray();
    void moveTransfersOwnership();

    void create2DReusesStorageWithinCapacity();
    void reCreate2DKeepsOverlap_data();
    void reCreate2DKeepsOverlap();
    void copy2D();
    void failedAllocation2D();
};

void TestSmartPointerArr::createReusesStorageWithinCapacity()
{
    TSmartPointerArr<int> a;
    int *first = a.Create(8);
    QVERIFY(first);
    fillSequence(a);

    // A request of 5 fits the capacity of 8, so the same block comes back with only Size changed.
    // The old values are still there: Create does not clear storage it reuses.
    QCOMPARE(a.Create(5), first);
    QCOMPARE(a.Size, 5u);
    QCOMPARE(a.Capacity, 8u);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(a.Data[i], i);

    // One element past the capacity forces a new block, sized to exactly 9 with no spare room.
    QVERIFY(a.Create(9));
    QCOMPARE(a.Capacity, 9u);
    QCOMPARE(a.Size, 9u);
}

void TestSmartPointerArr::zeroSizeReleases()
{
    TSmartPointerArr<int> a;
    QVERIFY(a.Create(4));
    // Null is the normal result for a size of zero, so a caller cannot take a null return alone as
    // a sign of failed allocation.
    QVERIFY(!a.Create(0));
    QVERIFY(isEmpty(a));

    QVERIFY(a.Create(4));
    QVERIFY(!a.ReCreateSaveData(0));
    QVERIFY(isEmpty(a));

    TSmartPointerArr2D<int> b;
    QVERIFY(b.Create(3, 3));
    // One zero dimension is enough to release the whole table, whichever of the two it is.
    QVERIFY(!b.ReCreateSaveData(0, 3));
    QVERIFY(isEmpty(b));
    QVERIFY(b.Create(3, 3));
    QVERIFY(!b.Create(3, 0));
    QVERIFY(isEmpty(b));
}

void TestSmartPointerArr::newElementsStartAtZero_data()
{
    // Below and above the size from which a block's pages are mapped before
    // its zeros are written, and one not a whole number of pages.
    QTest::addColumn<int>("size");
    QTest::newRow("small") << 1000;
    // With 8-byte doubles, 8191 elements take 65528 bytes and 8192 take 65536, so these two rows
    // sit on either side of the threshold.
    QTest::newRow("just below the mapped size") << 8191;
    QTest::newRow("mapped") << 8192;
    QTest::newRow("mapped, part of a page over") << 200003;
    QTest::newRow("large") << (1 << 21);
}

void TestSmartPointerArr::newElementsStartAtZero()
{
    QFETCH(int, size);
    // The heap may hand the freed block of the same size straight back.
    {
        TSmartPointerArr<double> stale;
        QVERIFY(stale.Create(std::uint32_t(size)));
        // Leaves a nonzero pattern in the freed memory, so an array that skipped its zeroing is
        // likely to be caught rather than pass on memory that was zero by chance.
        std::fill(stale.Data, stale.Data + size, -7.5);
    }
    TSmartPointerArr<double> a;
    QVERIFY(a.Create(std::uint32_t(size)));
    QCOMPARE(a.Size, std::uint32_t(size));
    const double *nonzero = std::find_if(a.Data, a.Data + size, [](double v) { return v != 0.0; });
    // When no element differs from zero, find_if returns the end and the distance equals size. On
    // failure the reported distance is the index of the first nonzero element.
    QCOMPARE(nonzero - a.Data, std::ptrdiff_t(size));
}

void TestSmartPointerArr::reCreateKeepsOverlap_data()
{
    QTest::addColumn<uint>("initial");
    QTest::addColumn<uint>("shrinkTo");  // 0: no shrink before the growth
    QTest::addColumn<uint>("growTo");
    QTest::addColumn<uint>("kept");
    QTest::addColumn<bool>("moves");

    QTest::newRow("grow 3 to 5") << 3u << 0u << 5u << 3u << true;
    QTest::newRow("shrink 8 to 5 in place") << 8u << 0u << 5u << 5u << false;
    QTest::newRow("shrunk then regrown within capacity") << 8u << 2u << 6u << 6u << false;
    // Growing from 2 to 9 exceeds the capacity of 8, so a new block is made and only the 2
    // elements in use are carried over. The row above stays within capacity, so elements 2 to 5
    // survive the shrink untouched.
    QTest::newRow("shrunk then grown past capacity keeps only size") << 8u << 2u << 9u << 2u << true;
}

void TestSmartPointerArr::reCreateKeepsOverlap()
{
    QFETCH(uint, initial);
    QFETCH(uint, shrinkTo);
    QFETCH(uint, growTo);
    QFETCH(uint, kept);
    QFETCH(bool, moves);

    TSmartPointerArr<int> a;
    int *first = a.Create(initial);
    fillSequence(a);
    if (shrinkTo)
        QVERIFY(a.ReCreateSaveData(shrinkTo));
    int *result = a.ReCreateSaveData(growTo);
    QVERIFY(result);
    QCOMPARE(result != first, moves);
    QCOMPARE(a.Size, growTo);
    QCOMPARE(a.Capacity, moves ? growTo : initial);
    for (uint i = 0; i < kept; ++i)
        QCOMPARE(a.Data[i], int(i));
}

void TestSmartPointerArr::copyIsDeepAndSizedToUse()
{
    TSmartPointerArr<int> source;
    QVERIFY(source.Create(100));
    // Leaves the source with capacity 100 but size 10, so the copy's capacity shows which of the
    // two Copy goes by.
    QVERIFY(source.Create(10));
    fillSequence(source);

    TSmartPointerArr<int> copy;
    QVERIFY(copy.Create(3));
    QVERIFY(copy.Copy(source));
    QCOMPARE(copy.Capacity, 10u);
    QCOMPARE(copy.Size, 10u);
    QVERIFY(copy.Data != source.Data);
    source.Data[0] = 42;
    QCOMPARE(copy.Data[0], 0);
    QCOMPARE(copy.Data[9], 9);

    QVERIFY(copy.Copy(copy));  // self-copy keeps the content
    QCOMPARE(copy.Data[9], 9);

    TSmartPointerArr<int> empty;
    QVERIFY(copy.Copy(empty));
    QVERIFY(isEmpty(copy));
}

void TestSmartPointerArr::failedAllocationLeavesOneDimensionalArray_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("keepsOld");

    QTest::newRow("Create") << "Create" << false;
    QTest::newRow("ReCreateSaveData keeps the old block") << "ReCreateSaveData" << true;
    QTest::newRow("Copy") << "Copy" << false;
}

void TestSmartPointerArr::failedAllocationLeavesOneDimensionalArray()
{
    QFETCH(QString, operation);
    QFETCH(bool, keepsOld);

    TSmartPointerArr<int> source;
    // Made before the failure is armed, and larger than the target's capacity of 4, so Copy has to
    // allocate.
    QVERIFY(source.Create(20));

    TSmartPointerArr<int> a;
    int *old = a.Create(4);
    fillSequence(a);
    {
        FailingAllocation fail(0);
        if (operation == "Create")
            QVERIFY(!a.Create(10));
        else if (operation == "ReCreateSaveData")
            QVERIFY(!a.ReCreateSaveData(10));
        else
            QVERIFY(!a.Copy(source));
    }
    if (!keepsOld) {
        QVERIFY(isEmpty(a));
        return;
    }
    QCOMPARE(a.Data, old);
    QCOMPARE(a.Size, 4u);
    QCOMPARE(a.Capacity, 4u);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(a.Data[i], i);
}

void TestSmartPointerArr::moveTransfersOwnership()
{
    TSmartPointerArr<int> a;
    int *block = a.Create(6);
    TSmartPointerArr<int> b(std::move(a));
    // The source must give up its pointer, or two arrays would own the same block.
    QVERIFY(isEmpty(a));
    QCOMPARE(b.Data, block);
    QCOMPARE(b.Size, 6u);
}

void TestSmartPointerArr::create2DReusesStorageWithinCapacity()
{
    TSmartPointerArr2D<int> a;
    int **table = a.Create(4, 8);
    QVERIFY(table);
    fillGrid(a);
    int *row1 = a.Data[1];

    QCOMPARE(a.Create(2, 5), table);
    QCOMPARE(a.Data[1], row1);
    QCOMPARE(a.Rows, 2u);
    QCOMPARE(a.Columns, 5u);
    QCOMPARE(a.RowCapacity, 4u);
    QCOMPARE(a.ColumnCapacity, 8u);
    QCOMPARE(a.Data[1][4], 104);

    // Two rows would fit, but 9 columns exceed the capacity of 8, so the table is rebuilt and its
    // row capacity drops from 4 to 2.
    QVERIFY(a.Create(2, 9));
    QCOMPARE(a.RowCapacity, 2u);
    QCOMPARE(a.ColumnCapacity, 9u);
}

void TestSmartPointerArr::reCreate2DKeepsOverlap_data()
{
    QTest::addColumn<uint>("rows");
    QTest::addColumn<uint>("columns");
    QTest::addColumn<bool>("moves");

    QTest::newRow("2x10 from 4x8: narrower table, wider rows") << 2u << 10u << true;
    QTest::newRow("6x8 from 4x8: more rows") << 6u << 8u << true;
    QTest::newRow("3x5 from 4x8: within capacity") << 3u << 5u << false;
}

void TestSmartPointerArr::reCreate2DKeepsOverlap()
{
    QFETCH(uint, rows);
    QFETCH(uint, columns);
    QFETCH(bool, moves);

    TSmartPointerArr2D<int> a;
    int **old = a.Create(4, 8);
    fillGrid(a);
    int **result = a.ReCreateSaveData(rows, columns);
    QVERIFY(result);
    QCOMPARE(result != old, moves);
    QCOMPARE(a.Rows, rows);
    QCOMPARE(a.Columns, columns);
    QCOMPARE(a.RowCapacity, moves ? rows : 4u);
    QCOMPARE(a.ColumnCapacity, moves ? columns : 8u);
    // Only the overlap is compared: for 2x10 from 4x8 that is 2 rows of 8 columns.
    for (uint r = 0; r < std::min(rows, 4u); ++r)
        for (uint c = 0; c < std::min(columns, 8u); ++c)
            QCOMPARE(a.Data[r][c], int(100 * r + c));
}

void TestSmartPointerArr::copy2D()
{
    TSmartPointerArr2D<int> source;
    QVERIFY(source.Create(5, 7));
    QVERIFY(source.Create(3, 4));
    fillGrid(source);

    TSmartPointerArr2D<int> copy;
    QVERIFY(copy.Copy(source));
    QCOMPARE(copy.RowCapacity, 3u);
    QCOMPARE(copy.ColumnCapacity, 4u);
    QVERIFY(copy.Data[2] != source.Data[2]);
    QCOMPARE(copy.Data[2][3], 203);

    TSmartPointerArr2D<int> empty;
    // Unlike the one-dimensional Copy, which returns true for an empty source, this one returns
    // false, though the target is emptied in both cases.
    QVERIFY(!copy.Copy(empty));
    QVERIFY(isEmpty(copy));
}

void TestSmartPointerArr::failedAllocation2D()
{
    // Failure on the table, and on a row after two rows succeeded.
    for (long long successes : {0LL, 3LL}) {
        TSmartPointerArr2D<int> a;
        int **old = a.Create(4, 8);
        fillGrid(a);
        {
            FailingAllocation fail(successes);
            // With 3 successes the table and two rows are allocated before the third row fails.
            // The old table must survive that partly built replacement, down to its last element,
            // 307.
            QVERIFY(!a.ReCreateSaveData(6, 10));
        }
        QCOMPARE(a.Data, old);
        QCOMPARE(a.Rows, 4u);
        QCOMPARE(a.Columns, 8u);
        QCOMPARE(a.Data[3][7], 307);

        {
            FailingAllocation fail(successes);
            QVERIFY(!a.Create(6, 10));
        }
        QVERIFY(isEmpty(a));
    }
}

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestSmartPointerArr)
#include "tst_smartpointerarr.moc"
