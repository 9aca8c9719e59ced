#pragma once

#include <QMetaType>

// The queue's task row travels through a worker and back as a token: the
// workers never dereference it, and the queue checks that the row still
// exists before using it. Declared opaque so that worker signals can carry
// it queued without knowing the row's class.
class NItemUploadTask;
Q_DECLARE_OPAQUE_POINTER(NItemUploadTask *)
Q_DECLARE_METATYPE(NItemUploadTask *)
