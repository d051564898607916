#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractSpinBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Widths taken from the font metrics of the longest text a widget shows,
// so that no text is cut whatever the fonts and the scale. Each call keeps
// the room: the widget's width is worked out again whenever its font or
// style changes (a skin, the fitted button fonts, a language), and a later
// call for the same widget replaces the earlier texts.

// A spin box: room for the widest value of its range (decimals, prefix
// and suffix included); the form's maximum width grows where it is less.
void KeepTextRoom(QAbstractSpinBox* spin);

// A label: room for the longest of `texts`; `designedMaximum` stays its
// maximum width unless the longest text needs more.
void KeepTextRoom(QLabel* label, const QStringList& texts, int designedMaximum);

// A line edit: room for `text` (its default), so it shows whole.
void KeepTextRoom(QLineEdit* edit, const QString& text);

// A combo box: room for its longest item.
void KeepTextRoom(QComboBox* combo);

// The width a line edit needs to show `text` whole.
int LineEditWidthFor(const QLineEdit* edit, const QString& text);

// The width a line edit of `size` draws its text in: its style's contents
// rectangle (a style sheet's border and padding taken off) less its text
// margins and the 2 px QLineEdit keeps on either side.
int LineEditTextRoom(const QLineEdit* edit, const QSize& size);
