#pragma once

class QString;
class QWidget;

// Names and descriptions for screen readers, as Qt's accessibility
// interface hands them on.

// Names `field` where no label of the form can: one label serves two
// fields, or none is shown, or a button's text says nothing of what it
// does ("...", a font). On Linux Qt reports a combo box's current item
// as its name and passes a name on only through a label that has the box as
// buddy, so a combo box also gets a hidden label of that text. Call again
// with the translated text after a language change.
void NameField(QWidget* field, const QString& name);

// From now on every widget at or below `root` whose tool tip is rich text
// has that tip as plain text for its accessible description, which would
// otherwise be the tip with its markup; on screen the tip stays rich. It
// holds for tips set later and for widgets added later; a description a
// widget was given by other code stays.
void DescribeToolTipsPlainly(QWidget* root);

// Rich text as a screen reader should read it: one line per paragraph or
// line break, each trimmed, blank lines dropped.
QString PlainTextOf(const QString& html);
