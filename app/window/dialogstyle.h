#pragma once

class QWidget;

// Gives `widget` the program's dialog style: "Fusion" when the platform
// offers it, else "macintosh", else the widget keeps its style. All dialogs
// share one style object, owned by the application object.
void SetDialogStyle(QWidget* widget);
