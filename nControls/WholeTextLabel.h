#pragma once

class QLabel;
class QString;

// Shows a text that must be read whole (a subject's number or name) in a
// label whose width the layout decides: smaller or on two lines as
// fitWholeText sets it, never clipped mid-character; a text that even two
// lines cannot hold ends in "…" and stands whole in the tooltip. The label
// fits the text again whenever its width changes.
void showWholeText(QLabel *label, const QString &text);
