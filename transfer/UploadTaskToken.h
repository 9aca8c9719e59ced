#pragma once

#include <QMetaType>

// An upload task row crosses the worker threads only as a token: the workers
// hand back the pointer they were given and never dereference it, and the
// transfer page checks that the row still exists before it uses it. Include
// this wherever NItemUploadTask* travels in a queued signal, before any use
// of the pointer type, so that every file sees the same meta-type.
class NItemUploadTask;
Q_DECLARE_OPAQUE_POINTER(NItemUploadTask *)
Q_DECLARE_METATYPE(NItemUploadTask *)
