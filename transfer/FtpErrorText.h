#pragma once

#include <QString>

// What the station tells the operator about a failed FTP request: the
// station's own words for libcurl's result code (libcurl's texts are
// English), with the server's reply code when it gave one.
QString ftpErrorText(int curlCode, int replyCode);
