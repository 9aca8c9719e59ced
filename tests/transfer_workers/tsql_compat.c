/* SQL Server's text conversions for SQLite, so that the remote database
 * channel's statements run unchanged against a SQLite file behind ODBC:
 *   varchar(n)                      the type argument of CONVERT
 *   CONVERT(type, value, 23)        'yyyy-mm-dd'
 *   CONVERT(type, value, 120)       'yyyy-mm-dd hh:mi:ss'
 * Any other style gives the value as text; NULL stays NULL. Registered for
 * every connection the process opens, the ODBC driver's included. */
#include "tsql_compat.h"

#include <sqlite3.h>
#include <stddef.h>

static void varcharType(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    (void)argc;
    (void)argv;
    sqlite3_result_text(context, "varchar", -1, SQLITE_STATIC);
}

static const char *styleFormat(int style)
{
    switch (style) {
    case 23:
        return "%Y-%m-%d";
    case 120:
        return "%Y-%m-%d %H:%M:%S";
    default:
        return NULL;
    }
}

static void convertValue(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    (void)argc;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const char *format = styleFormat(sqlite3_value_int(argv[2]));
    if (!format) {
        sqlite3_result_text(context, (const char *)sqlite3_value_text(argv[1]), -1,
                            SQLITE_TRANSIENT);
        return;
    }
    sqlite3_stmt *statement = NULL;
    if (sqlite3_prepare_v2(sqlite3_context_db_handle(context), "select strftime(?1, ?2)", -1,
                           &statement, NULL)
        != SQLITE_OK) {
        sqlite3_result_error(context, "CONVERT: cannot prepare", -1);
        return;
    }
    sqlite3_bind_text(statement, 1, format, -1, SQLITE_STATIC);
    sqlite3_bind_value(statement, 2, argv[1]);
    if (sqlite3_step(statement) == SQLITE_ROW
        && sqlite3_column_type(statement, 0) != SQLITE_NULL)
        sqlite3_result_text(context, (const char *)sqlite3_column_text(statement, 0), -1,
                            SQLITE_TRANSIENT);
    else
        sqlite3_result_error(context, "CONVERT: not a date", -1);
    sqlite3_finalize(statement);
}

static int registerFunctions(sqlite3 *db, char **error, const struct sqlite3_api_routines *api)
{
    (void)error;
    (void)api;
    int rc = sqlite3_create_function(db, "varchar", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, NULL,
                                     varcharType, NULL, NULL);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "CONVERT", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, NULL,
                                     convertValue, NULL, NULL);
    return rc;
}

int registerTsqlCompat(void)
{
    return sqlite3_auto_extension((void (*)(void))registerFunctions);
}
