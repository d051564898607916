#pragma once

#include "tsmartpointerarr.h"

// A symmetric (linear-phase) FIR filter with an integer output step that keeps
// its history between calls. Only the first half of the coefficients is read:
// h[m] weights the pair x[p+m], x[p+N-1-m]; for an odd length the centre tap
// h[(N-1)/2] weights the centre sample.
class TStreamFilter
{
public:
    struct TParams
    {
        int BlockSize = 1000;          // samples expected per call
        const double *Taps = nullptr;  // not owned; copied by Create
        int NumTaps = 0;
        int Step = 1;                  // one output every Step input samples
    };

    TStreamFilter() = default;
    ~TStreamFilter() = default;
    TStreamFilter(const TStreamFilter &) = delete;
    TStreamFilter &operator=(const TStreamFilter &) = delete;

    bool Create(TParams *params);
    bool Destroy();

    // Appends count samples and writes every complete output window into the
    // filter's own buffer; *out points at it until the next call. Returns the
    // number of outputs (0 for count <= 0 or an uncreated filter). A call with
    // no more samples than half the filter length appends that half in zeros
    // first: that is how the end of a stream is flushed.
    int Filter(double **out, const double *in, int count);
    // The outputs that flush the filter at the end of a stream.
    int GetRemainData(double **out);
    bool ResizeBuffers(unsigned long samples);

    void Bypass(bool on);
    bool GetBypass() const;
    bool IsCreated() const { return mCreated; }

private:
    int HalfLength() const { return mParams.NumTaps / 2; }

    bool mCreated = false;
    TParams mParams;
    TSmartPointerArr<double> mHistory;  // Capacity samples, mHistoryCount used
    std::uint32_t mHistoryCount = 0;
    std::uint32_t mBypassPhase = 0;     // input samples to skip before the next pick
    std::uint32_t mSkip = 0;            // history samples to skip before the next window
    TSmartPointerArr<double> mOut;
    TSmartPointerArr<double> mTaps;
    bool mEven = false;
    bool mEnd = false;
    bool mBypass = false;
};
