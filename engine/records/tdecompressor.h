#pragma once

#include <QString>

// Decompressor entry for compressed DSDIFF input, carried by the job record
// for the external decoding step; the worker only copies it.
class TDecompressor
{
public:
    QString ExeName;
    QString Params;
};
