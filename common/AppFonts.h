#pragma once

#include <QString>

// The fonts the station ships in "font/" beside its program. Every process
// that lays out the station's texts loads the same ones, so that a text is
// laid out with the same glyphs wherever it is measured.
namespace AppFonts {

// Loads the shipped fonts from the folder "font" in appDir. A missing file
// leaves the system's fonts; anything else in its place (a FIFO would hold
// the start for ever) is named in the log.
void load(const QString &appDir);

} // namespace AppFonts
