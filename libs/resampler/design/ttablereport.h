#pragma once

#include "tfilterresponse.h"
#include "ttablename.h"

#include <QString>

// One line of the table-quality report: name, N, phase, sum, passband
// deviation, levels at the edges, the worst stop-band level and how far that
// falls short of the named attenuation.
class TTableReport
{
public:
    static QString Header();
    static QString Line(const TTableName &name, const TFilterResponse &response);
    // dB by which the worst stop-band level misses the named attenuation (0 when met).
    static double Shortfall(const TTableName &name, const TFilterResponse &response);
};
