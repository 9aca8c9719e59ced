/* SQLite's ODBC driver answering row counts as SQL Server does with NOCOUNT
 * ON: -1, "not known". Only SQLRowCount is this library's own; it depends on
 * the real driver, so the driver manager finds every other function there.
 * A stand-in for the one thing no server here can do. */
#include <sql.h>

SQLRETURN SQL_API SQLRowCount(SQLHSTMT statement, SQLLEN *count)
{
    (void)statement;
    if (count)
        *count = -1;
    return SQL_SUCCESS;
}
