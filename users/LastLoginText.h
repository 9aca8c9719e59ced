#pragma once

#include <QDate>
#include <QString>

// How long ago an account last logged in, in the coarse words of the account
// list. stored is TUserInfo.LastLogin as SQLite's datetime() writes it; an
// empty text means never.
QString lastLoginText(const QString &stored, const QDate &today);
