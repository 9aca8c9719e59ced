/*
 * Swaps the process-wide error presenter while it lives, so nested holders must end in reverse
 * order.
 */
#include "storage/HeldDbError.h"

HeldDbError::HeldDbError() : presenter(dbErrorPresenter())
{
    setDbErrorPresenter([this](const QString &, const QString &failure) {
        if (text.isEmpty())
            text = failure;
    });
}

HeldDbError::~HeldDbError()
{
    setDbErrorPresenter(presenter);
}
