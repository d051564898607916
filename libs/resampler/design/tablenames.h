#pragma once

// The names of every coefficient table the library carries, grouped by family
// in the order the generated sources list them. A name states the whole
// design (TTableName); the designer makes each table from its name alone.
extern const char *const TableNames[];
extern const int TableNameCount;
