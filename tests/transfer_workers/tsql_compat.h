#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Makes varchar(n) and CONVERT(type, value, 23|120) known to every SQLite
 * connection the process opens from now on. SQLITE_OK on success. */
int registerTsqlCompat(void);

#ifdef __cplusplus
}
#endif
