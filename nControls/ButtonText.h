#pragma once

#include <QString>

// A name as a button's text: a button reads "&" as the mark of its shortcut
// key, so each one is doubled; the name shows as typed and gives the button
// no Alt shortcut.
QString asTypedOnButton(QString text);
