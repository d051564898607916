#pragma once

#include "tsmartpointerarr.h"

#include <QList>

// A recursive filter in direct form II that keeps its state between calls, so
// a signal delivered in chunks is filtered as if it were one piece. The
// loudness meter runs two per channel (the K-weighting biquads).
class TStreamFilterIIR
{
public:
    struct TParams
    {
        QList<double> A;  // a1 ... aN; a0 = 1 is implied
        QList<double> B;  // b0 ... bN; exactly one more than A
        int Step = 1;     // stored only: one output sample per input sample
    };

    TStreamFilterIIR() = default;
    // Copies carry the whole state (coefficients and filter memory); a copy
    // whose allocation fails is left uncreated.
    TStreamFilterIIR(const TStreamFilterIIR &other);
    TStreamFilterIIR &operator=(const TStreamFilterIIR &other);
    ~TStreamFilterIIR() = default;

    bool Create(TParams *params);
    bool Destroy();

    // Filters count samples into the filter's own output buffer and points
    // *out at it; valid until the next call or Destroy. Returns count, or 0
    // (nothing written) for count <= 0, an uncreated filter or a failed
    // buffer growth.
    int FilterFormII(double **out, const double *in, int count);
    bool ResizeOutBuffer(unsigned long n);

    void Bypass(bool on);
    bool GetBypass() const;
    bool IsCreated() const { return mCreated; }
    const TParams &GetParams() const { return mParams; }

private:
    bool ResizeBuffers(int order);
    void CopyFrom(const TStreamFilterIIR &other);

    bool mCreated = false;
    TParams mParams;
    int mOrder = 0;                  // max(|A|, |B|): 3 for a biquad
    TSmartPointerArr<double> mA;     // mA.Data[j] = a(j+1)
    TSmartPointerArr<double> mB;     // mB.Data[j] = b(j)
    TSmartPointerArr<double> mState; // w[0] newest ... w[mOrder-1]
    TSmartPointerArr<double> mOut;   // capacity = mOut.Capacity samples
    bool mBypass = false;
};
