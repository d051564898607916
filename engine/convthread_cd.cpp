// Audio-CD steps of the worker that the CD subsystem owns. Linux mounts no
// audio CD as files (IsFileFromCD is false), so nothing here rips yet; the
// worker's CD members stay empty.
#include "engine/tconvthread.h"
#include "platform/iscdfile.h"
