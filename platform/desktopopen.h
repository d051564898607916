#pragma once

#include <QString>
#include <QStringList>

class QObject;

// Files handed to the program by the desktop. Elsewhere the desktop sends a
// file-open event to the running application; here a desktop entry passes
// them on the command line (%F gives paths, %U file:// addresses). The
// program turns them into the same file-open events, so they take the one
// road that desktop events take.

// The files named by the arguments after the program's own name, as
// absolute paths, in order. Options ("-x", "--x") are skipped; after "--"
// every argument is a file. file:// addresses become local paths; other
// addresses are skipped.
QStringList CommandLineFiles(const QStringList& arguments);

// Posts one QFileOpenEvent per file of CommandLineFiles(arguments) to
// `receiver` (the application object); they are delivered once the event
// loop runs.
void PostCommandLineFileOpens(QObject* receiver, const QStringList& arguments);
