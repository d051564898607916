#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file `path` with `bytes`, whole or not at all: a reader never
// sees half of it, and on failure an older file of that name stays as it was
// and no temporary file is left. False when it cannot.
bool ReplaceFileWith(const QString& path, const QByteArray& bytes);
