#pragma once

#include <QMetaType>

// An upload crosses the worker threads only as a token of this type: the
// workers hand back the value they were given and never dereference it, and
// the upload queue only compares it with the upload outstanding on the
// channel (it numbers its uploads; no row address is ever sent). Include
// this wherever NItemUploadTask* travels in a queued signal, before any use
// of the pointer type, so that every file sees the same meta-type.
class NItemUploadTask;
Q_DECLARE_OPAQUE_POINTER(NItemUploadTask *)
Q_DECLARE_METATYPE(NItemUploadTask *)
