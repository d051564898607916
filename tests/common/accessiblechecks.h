#pragma once

// What a screen reader gets from a window through Qt's accessibility
// interface (QAccessible::queryAccessibleInterface and the interfaces'
// children, as the platform bridge walks them; hidden pages included):
// - every input widget has a name: a line edit, combo box, slider, spin
//   box, text edit, item view, and every button and check box. A name that
//   is only the field's content says nothing of what the field is: a
//   combo box's current text is its value, not its name (on Linux Qt
//   reports it as the name), so a combo box is named only by a text of its
//   own or by the label that names it as buddy; a field is not named by its
//   value, a browse button not by its "...", a font button not by the font
//   it shows ("Sans Serif,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1");
// - no name and no description holds markup (a tag or an entity):
//   a rich tool tip or message is read aloud as it is written.
//
//     QStringList problems = AccessibilityProblems(&dialog);
//     QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

#include <QString>
#include <QStringList>

class QAccessibleInterface;
class QWidget;

// True when `text` holds a tag of rich text ("<p>", "</b>", "<br />",
// "<!DOCTYPE html>") or an entity ("&lt;", "&#160;").
bool HoldsMarkup(const QString& text);

// The name a screen reader gives the widget of `face`: its name, else the
// text of a label naming it; empty when it has none (a combo box's current
// text does not count).
QString AccessibleFieldName(QAccessibleInterface* face);

// One line per problem below (and including) `root`. `inputsSeen`, when
// given, receives the number of input widgets looked at.
QStringList AccessibilityProblems(QWidget* root, int* inputsSeen = nullptr);
