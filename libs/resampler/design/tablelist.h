#pragma once

// Read by the designer, ostrand_design, which makes the tables of
// libs/resampler/tables from these names alone: after changing the list,
// build the target ostrand_tabledesigner and commit what it writes there.
//
// The names of every coefficient table the library carries, grouped by family
// in the order the generated sources list them. A name states the whole
// design (TTableName); the designer makes each table from its name alone.
extern const char *const TableNames[];
extern const int TableNameCount;
