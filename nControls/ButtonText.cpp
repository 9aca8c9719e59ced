/*
 * Doubles each ampersand: "A&B" becomes "A&&B".
 */
#include "nControls/ButtonText.h"

QString asTypedOnButton(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
