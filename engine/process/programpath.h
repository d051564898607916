#pragma once

#include <QString>

// Paths written relative to the application folder in codec tables and
// settings: "./x" and "../x" (also with a backslash after the dots, and
// with one double quote in front, as a quoted program of a command line)
// are anchored at `base` once; later "../" pieces belong to the path and
// stay. Any other text comes back unchanged.
QString NormalizeAppPath(QString path, const QString& base);

// The program to start for a codec table's or setting's program path: the
// path anchored as above; a bare name (no "/") is looked up on PATH and
// stays as written when it is not found there.
QString ResolveProgramPath(const QString& program, const QString& base);
