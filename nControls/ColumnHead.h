#pragma once

class QLabel;

// The width a list's column head needs for its text, in the face the style
// sheet gives it (heads are bold). A column fitted to its values is never
// made narrower than this, so "Name" stays whole above short names.
int columnHeadWidth(QLabel *head);
