#pragma once

class QLabel;
class QString;

// Shows a text that must be read whole (a subject's number or name) in a
// label whose width the layout decides: smaller or on two lines as
// fitWholeText sets it, never clipped mid-character; a text that even two
// lines cannot hold ends in "…" and stands in the tooltip. Only the start of
// the text that a label shows (shownStart) is measured and kept. The label
// fits the text again whenever its width changes.
void showWholeText(QLabel *label, const QString &text);
