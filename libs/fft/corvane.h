#pragma once

#include "corvane_global.h"

// The library's name class; it holds nothing and does nothing.
class CORVANE_EXPORT Corvane
{
public:
    Corvane();
};
