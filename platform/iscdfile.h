#pragma once

#include <QString>

// True when `path` is a track of an audio CD, which has to be ripped before
// it can be read: not empty, its folder (links resolved) is a volume folder
// directly under the CD volumes root, and that folder holds the volume's
// marker (platform/cd/cdvolumes.h). The file itself need not exist. Whether
// the path can be written is not asked: root can write anything.
//
// The one test every layer asks (the worker, the input checks, the output
// naming); what makes a CD volume lives behind it in platform/cd.
bool IsFileFromCD(const QString& path);
