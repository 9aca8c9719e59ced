#pragma once

#include "common/RememberedValues.h"

#include <QStringList>

// Records what the station tells about remembered values it could not save,
// from a clean slate (every value may be told again); no presenter is left
// installed afterwards.
struct RememberedNotices {
    RememberedNotices()
    {
        forgetRememberedNotices();
        setRememberedNoticePresenter([this](const QString &text) { texts << text; });
    }
    ~RememberedNotices() { setRememberedNoticePresenter(RememberedNoticePresenter()); }
    RememberedNotices(const RememberedNotices &) = delete;
    RememberedNotices &operator=(const RememberedNotices &) = delete;

    QStringList texts;
};
