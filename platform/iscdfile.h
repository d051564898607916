#pragma once

#include <QString>

// True when `path` is a track file of a mounted audio CD, which has to be
// ripped before it can be read. Linux mounts no audio CD as a file system,
// so this answers false until CD ripping arrives.
bool IsFileFromCD(const QString& path);
