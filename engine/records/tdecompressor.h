#pragma once

#include <QString>

// Decompressor of an input codec entry (compressed DSDIFF input): program and
// parameter template, codec-table keys "DecompressorExeName" and
// "DecompressorParams". The job record carries a copy for the external
// decoding step; the worker only copies it.
class TDecompressor
{
public:
    QString DecompressorExeName;
    QString DecompressorParams;
};
