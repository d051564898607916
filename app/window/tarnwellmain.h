#pragma once

// The program: application object, log, main window, event loop. Returns
// the process exit code: the event loop's result, or 0 when an exception
// escaped the window's show or the event loop (the teardown still runs and
// "End application" is still logged). `argc` must outlive the call, as the
// application object keeps a reference to it.
int TarnwellMain(int& argc, char** argv);
