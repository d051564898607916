/*
 * Runs samples through one delay line w per filter: feedback from w gives a new entry, and the
 * output is a weighted sum of that entry and the older ones. Create loads the coefficients and
 * zeroes w; FilterFormII then carries w from call to call, so chunks have to come in stream order.
 * Order 3 has its own loop, and larger orders share a general one. Copies take the coefficients, w
 * and the bypass flag, but not the output buffer, which grows on demand.
 */
#include "engine/dsp/tstreamfilteriir.h"

#include "engine/dsp/tdenormalguard.h"

#include <algorithm>
#include <climits>

TStreamFilterIIR::TStreamFilterIIR(const TStreamFilterIIR &other)
{
    CopyFrom(other);
}

TStreamFilterIIR &TStreamFilterIIR::operator=(const TStreamFilterIIR &other)
{
    // CopyFrom begins with Destroy, so without this test a self-assignment would wipe the very
    // data it is about to copy.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void TStreamFilterIIR::CopyFrom(const TStreamFilterIIR &other)
{
    Destroy();
    mParams = other.mParams;
    if (!other.mCreated)
        return;
    if (!mA.Copy(other.mA) || !mB.Copy(other.mB) || !mState.Copy(other.mState)) {
        Destroy();
        return;
    }
    mOrder = other.mOrder;
    mBypass = other.mBypass;
    mCreated = true;
}

bool TStreamFilterIIR::Create(TParams *params)
{
    if (mCreated || !params || params->A.isEmpty() || params->B.isEmpty())
        return false;
    // Only the shape the recursion below is written for: one denominator
    // coefficient fewer than numerator coefficients.
    if (params->A.size() + 1 != params->B.size() || params->B.size() > INT_MAX / 2)
        return false;
    mParams = *params;
    const int order = int(std::max(mParams.A.size(), mParams.B.size()));
    if (!ResizeBuffers(order))
        return false;
    std::fill(mState.Data, mState.Data + mOrder, 0.0);
    // A is one shorter than mOrder, so the last slot of mA keeps this zero; the recursion reads mA
    // only up to index mOrder - 2.
    std::fill(mA.Data, mA.Data + mOrder, 0.0);
    std::fill(mB.Data, mB.Data + mOrder, 0.0);
    std::copy(mParams.A.cbegin(), mParams.A.cend(), mA.Data);
    std::copy(mParams.B.cbegin(), mParams.B.cend(), mB.Data);
    mBypass = false;
    mCreated = true;
    return true;
}

bool TStreamFilterIIR::ResizeBuffers(int order)
{
    const auto n = std::uint32_t(order);
    if (!mA.Create(n) || !mB.Create(n) || !mState.Create(n)) {
        mA.Create(0);
        mB.Create(0);
        mState.Create(0);
        mOrder = 0;
        return false;
    }
    mOrder = order;
    return true;
}

bool TStreamFilterIIR::Destroy()
{
    mCreated = false;
    mA.Create(0);
    mB.Create(0);
    mState.Create(0);
    mOut.Create(0);
    mOrder = 0;
    mBypass = false;
    return true;
}

bool TStreamFilterIIR::ResizeOutBuffer(unsigned long n)
{
    if (n == 0 || !mCreated || n > 0xFFFFFFFFul)
        return false;
    if (mOut.Capacity >= n)
        return true;
    // Allocated aside, so a failure leaves the present buffer usable. The old samples are not
    // carried over, since the caller is about to overwrite them.
    TSmartPointerArr<double> bigger;
    if (!bigger.Create(std::uint32_t(n)))
        return false;
    mOut = std::move(bigger);
    return true;
}

int TStreamFilterIIR::FilterFormII(double **out, const double *in, int count)
{
    if (count <= 0 || !mCreated || !out || !in || !ResizeOutBuffer((unsigned long)count))
        return 0;
    double *y = mOut.Data;
    *out = y;
    if (mBypass) {
        // w stands still during bypass, so filtering later resumes with the memory it had before.
        std::copy(in, in + count, y);
        return count;
    }
    const TDenormalGuard flushDenormals;
    const int n = mOrder;
    if (n < 2) {
        const double b0 = mB.Data[0];
        for (int i = 0; i < count; ++i)
            y[i] = b0 * in[i];
        return count;
    }
    double *w = mState.Data;
    const double *a = mA.Data;
    const double *b = mB.Data;
    if (n == 3) {
        // The biquad of the meter, with the same grouping as the general loop.
        const double a1 = a[0], a2 = a[1];
        const double b0 = b[0], b1 = b[1], b2 = b[2];
        double w0 = w[0], w1 = w[1];
        // 0.0 + p equals p for every product p but the sign of a zero, which
        // no later step can tell, so the general loop's running sums start
        // here with their first term.
        for (int i = 0; i < count; ++i) {
            // With a1 = -0.5, a2 = 0, b0 = b1 = 1, b2 = 0 and a cleared state, the inputs 1, 0
            // give wn = 1, 0.5 and y = 1, 1.5.
            const double wn = in[i] - (a1 * w0 + a2 * w1);
            y[i] = b0 * wn + (b1 * w0 + b2 * w1);
            w1 = w0;
            w0 = wn;
        }
        // The loop worked on local copies; without this write-back the next chunk would start from
        // stale memory.
        w[0] = w0;
        w[1] = w1;
        return count;
    }
    for (int i = 0; i < count; ++i) {
        double feedback = 0.0;
        for (int j = 0; j <= n - 2; ++j)
            feedback += a[j] * w[j];
        const double wn = in[i] - feedback;
        double forward = 0.0;
        for (int j = 0; j <= n - 2; ++j)
            forward += b[j + 1] * w[j];
        y[i] = b[0] * wn + forward;
        // Shifts from the oldest end, so each entry is read before it is overwritten; both sums
        // above needed the unshifted values.
        for (int j = n - 1; j > 0; --j)
            w[j] = w[j - 1];
        w[0] = wn;
    }
    return count;
}

void TStreamFilterIIR::Bypass(bool on)
{
    if (mCreated)
        mBypass = on;
}

bool TStreamFilterIIR::GetBypass() const
{
    return mCreated && mBypass;
}
