#pragma once

#include <QStringList>

class QFileDialog;

// Runs `dialog` modally and gives the names it accepted, as its accept
// announced them (filesSelected), in the dialog's order; a dialog closed
// as accepted without announcing any gives its selection. False, with
// `accepted` empty, when the dialog was cancelled.
//
// A chooser takes what the user accepted, not what the dialog shows once
// closed: Qt's own folder dialog keeps the folder it shows as its
// directory, which is the parent of a sub-folder selected with one click
// and of a path typed into its name field; and its selection, asked again
// after it closed, is whatever its file model holds by then.
bool RunFileDialog(QFileDialog& dialog, QStringList& accepted);
