/*
 * Forwards each public call to an engine object held by pointer, so callers never need the
 * engine's header. The engine holds the stream state, and this layer adds the null checks, the
 * narrowing of unsigned sizes to int and the engine's lifetime. Construction allocates an engine,
 * Destroy frees it, and Create or an assignment allocates a new one when none is left.
 */
#include "tsigmadeltamod.h"

#include "tsdmod.h"

#include <climits>
#include <new>

TSigmaDeltaMod::TSigmaDeltaMod()
{
    Init();
}

TSigmaDeltaMod::TSigmaDeltaMod(const TSigmaDeltaMod &other)
{
    // Gives the assignment below an engine to copy into; the runner stays null because assignment
    // does not touch it.
    Init();
    *this = other;
}

// Label stays: it belongs to the object, not to the stream.
TSigmaDeltaMod &TSigmaDeltaMod::operator=(const TSigmaDeltaMod &other)
{
    if (this == &other)
        return *this;
    // After Destroy the target has no engine, so it gets a new one; if that allocation fails, the
    // object stays without one and nothing is reported.
    if (!mEngine)
        mEngine = new (std::nothrow) TSDMod;
    if (!mEngine)
        return *this;
    // A source without an engine resets the target's engine but does not delete it, so the target
    // can still be set up again.
    if (other.mEngine)
        *mEngine = *other.mEngine;
    else
        mEngine->Destroy();
    return *this;
}

TSigmaDeltaMod::~TSigmaDeltaMod()
{
    Destroy();
}

void TSigmaDeltaMod::Init()
{
    mEngine = new (std::nothrow) TSDMod;
}

bool TSigmaDeltaMod::Destroy()
{
    if (mEngine) {
        mEngine->Destroy();
        delete mEngine;
        // The destructor calls Destroy again after an explicit call; the null pointer keeps the
        // engine from being deleted twice.
        mEngine = nullptr;
    }
    return true;
}

bool TSigmaDeltaMod::Create(TParams &params)
{
    if (!mEngine)
        mEngine = new (std::nothrow) TSDMod;
    return mEngine && mEngine->Create(params);
}

bool TSigmaDeltaMod::IsValidSampleRate(unsigned rate) const
{
    return mEngine && TSDMod::IsValidSampleRate(rate);
}

unsigned TSigmaDeltaMod::GetSampleRate() const
{
    return mEngine ? mEngine->GetSampleRate() : 0;
}

bool TSigmaDeltaMod::SetSampleRate(unsigned rate)
{
    return mEngine && mEngine->SetSampleRate(rate);
}

unsigned TSigmaDeltaMod::GetChannels() const
{
    return mEngine ? mEngine->GetChannels() : 0;
}

bool TSigmaDeltaMod::SetChannels(unsigned short channels)
{
    return mEngine && mEngine->SetChannels(channels);
}

void TSigmaDeltaMod::ResetPosInBlock()
{
    if (mEngine)
        mEngine->ResetPosInBlock();
}

int TSigmaDeltaMod::GetPosInBlock() const
{
    return mEngine ? mEngine->GetPosInBlock() : 0;
}

int TSigmaDeltaMod::GetInputBitsCnt() const
{
    return mEngine ? mEngine->GetInputBitsCnt() : 0;
}

int TSigmaDeltaMod::GetOutputBytesCnt() const
{
    return mEngine ? mEngine->GetOutputBytesCnt() : 0;
}

long long TSigmaDeltaMod::OutputBytesNeeded(unsigned count) const
{
    // Checked before the cast, since 2147483648 does not fit in int.
    if (!mEngine || count > unsigned(INT_MAX))
        return -1;
    return mEngine->OutputBytesNeeded(int(count));
}

// A buffer larger than INT_MAX bytes is used as INT_MAX bytes: no call ever
// needs more. Counts above INT_MAX are refused by the engine's size check.
int TSigmaDeltaMod::MultiBitToOneBit(unsigned char *out, unsigned outLen, double **in,
                                     unsigned short channels, unsigned count)
{
    if (!mEngine || count > unsigned(INT_MAX))
        return 0;
    const int length = outLen > unsigned(INT_MAX) ? INT_MAX : int(outLen);
    return mEngine->PCMMultiBitToPCMOneBit(out, length, in, static_cast<short>(channels), int(count), mRunner);
}

int TSigmaDeltaMod::OneBitToOneBit(unsigned char *out, unsigned outLen, double **in,
                                   unsigned short channels, unsigned count)
{
    if (!mEngine || count > unsigned(INT_MAX))
        return 0;
    const int length = outLen > unsigned(INT_MAX) ? INT_MAX : int(outLen);
    // The runner is not passed on, so this path stays on the calling thread.
    return mEngine->OneBitToOneBit(out, length, in, static_cast<short>(channels), int(count));
}

int TSigmaDeltaMod::FlushInputBits(unsigned char *out, unsigned outLen)
{
    if (!mEngine)
        return 0;
    const int length = outLen > unsigned(INT_MAX) ? INT_MAX : int(outLen);
    return mEngine->FlushInputBits(out, length);
}

double TSigmaDeltaMod::GetLevel0dB()
{
    return TSDMod::GetLevel0dB();
}

double TSigmaDeltaMod::GetAmp()
{
    return TSDMod::GetAmp();
}
