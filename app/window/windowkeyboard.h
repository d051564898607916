#pragma once

class QMainWindow;
class Ui_MainWindow;

// The main window with the keyboard alone: the tables leave moving from
// cell to cell to the arrow keys, so Tab goes on to the next control, and
// Tab runs output folder -> the left pages (input table first) -> the right
// side's tabs -> the control page's buttons and combos -> Start -> presets
// and tools -> the other right pages. Shift+Tab runs the same way back.
void SetWindowKeyboardOrder(QMainWindow* window, Ui_MainWindow* ui);

// Names for screen readers of the icon-only buttons the toolkit adds to the
// window (a line edit's clear button, the menu bar's overflow button); the
// form names its own. Again after a language change.
void NameToolkitButtons(QMainWindow* window);

// Names for screen readers of the window's fields that no label of the
// form names: the second field of a pair that shares one label, the tables
// and views, the "..." buttons and the fields without a label. Again after
// a language change.
void NameWindowFields(Ui_MainWindow* ui);

// The texts the window's own widths would cut: every level spin box takes
// its width from its range, the merge combo from its longest item.
void KeepWindowTextsWhole(Ui_MainWindow* ui);
