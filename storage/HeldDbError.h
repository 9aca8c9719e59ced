#pragma once

#include "storage/SqlHelpers.h"

#include <QString>

// Holds the database error box back while it lives: for reads that must not
// open a box where they run (inside a paint) or must not open one per
// failure (a batch over many rows). The first failure's text is kept for the
// caller to show once.
class HeldDbError {
public:
    HeldDbError();
    ~HeldDbError();
    HeldDbError(const HeldDbError &) = delete;
    HeldDbError &operator=(const HeldDbError &) = delete;

    QString text;

private:
    const DbErrorPresenter presenter;
};
