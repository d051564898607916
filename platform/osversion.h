#pragma once

// True when the running system is macOS at or above major.minor. A
// negative major leaves major and minor open, a negative minor the minor
// alone; an open part never fails the test. False on any other system.
bool OSVerMoreOrEqualThan(int major, int minor);
