#pragma once

class QHeaderView;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

// The width a text takes in a widget's own face, the one the style sheet
// gives it (heads are bold, buttons have their own size).
int textWidthIn(QWidget *widget, const QString &text);

// A list's column head: a column fitted to its values is never made
// narrower than this, so "Name" stays whole above short names.
int columnHeadWidth(QLabel *head);
// The same for a section of a table's header, in the room the header's style
// gives it: its padding, and the sort arrow where the header shows one.
int columnHeadWidth(QHeaderView *header, int section);

// A button of the given width, or wider where its text with the style
// sheet's padding on each side needs more (a longer translation).
void fitButtonToText(QPushButton *button, int width, int padding);

// The width a line edit needs to show the text whole, with its frame, the
// padding its style gives it and room for the cursor after the text.
int lineEditWidthFor(QLineEdit *edit, const QString &text);
