#pragma once

#include <QString>

// A name in `folder` for `fileName` that no entry holds: the name itself,
// else " (2)", " (3)" ... before the suffix ("a (2).tar.gz").
QString FreeNameInFolder(const QString& folder, const QString& fileName);

// Moves `file` into `folder` (made when missing) under a free name; across
// file systems it is copied and the original removed. Nothing is ever
// overwritten. False with the reason in *error.
bool MoveIntoFolder(const QString& file, const QString& folder, QString* target, QString* error);
