#include "coefficienttables.h"

#include <cstring>

const TCoefficientTable *FindCoefficientTable(const char *name)
{
    if (!name)
        return nullptr;
    // A linear search: tables are looked up only while stages are created.
    for (int i = 0; i < CoefficientTableCount; ++i)
        if (std::strcmp(CoefficientTables[i].Name, name) == 0)
            return &CoefficientTables[i];
    return nullptr;
}
