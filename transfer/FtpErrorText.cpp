/*
 * Turns a libcurl result code and an FTP reply code into one translated message. The table keeps
 * the source texts, and ftpErrorText() finds the code, translates its text, falls back to a
 * numbered message when nothing matched, and last appends the server's reply. No state is kept
 * between calls.
 */
#include "transfer/FtpErrorText.h"

#include <QCoreApplication>

#include <curl/curl.h>

namespace {

struct CodeText {
    CURLcode code;
    const char *text;
};

// Codes that say the same to an operator share a text.
const CodeText CodeTexts[] = {
    {CURLE_COULDNT_RESOLVE_HOST, QT_TRANSLATE_NOOP("FtpErrorText", "无法连接FTP服务器")},
    {CURLE_COULDNT_CONNECT, QT_TRANSLATE_NOOP("FtpErrorText", "无法连接FTP服务器")},
    {CURLE_OPERATION_TIMEDOUT, QT_TRANSLATE_NOOP("FtpErrorText", "FTP操作超时")},
    {CURLE_LOGIN_DENIED, QT_TRANSLATE_NOOP("FtpErrorText", "FTP登录失败：用户名或密码错误")},
    {CURLE_REMOTE_ACCESS_DENIED, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器拒绝访问该路径")},
    {CURLE_UPLOAD_FAILED, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器拒绝存储该文件")},
    {CURLE_REMOTE_DISK_FULL, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器磁盘已满")},
    {CURLE_QUOTE_ERROR, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器拒绝执行命令")},
    {CURLE_SEND_ERROR, QT_TRANSLATE_NOOP("FtpErrorText", "与FTP服务器的连接中断")},
    {CURLE_RECV_ERROR, QT_TRANSLATE_NOOP("FtpErrorText", "与FTP服务器的连接中断")},
    {CURLE_GOT_NOTHING, QT_TRANSLATE_NOOP("FtpErrorText", "与FTP服务器的连接中断")},
    {CURLE_PARTIAL_FILE, QT_TRANSLATE_NOOP("FtpErrorText", "与FTP服务器的连接中断")},
    {CURLE_WEIRD_SERVER_REPLY, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器的回复无法识别")},
    {CURLE_FTP_WEIRD_PASV_REPLY, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器的回复无法识别")},
    {CURLE_FTP_WEIRD_227_FORMAT, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器的回复无法识别")},
    {CURLE_FTP_CANT_GET_HOST, QT_TRANSLATE_NOOP("FtpErrorText", "FTP数据连接失败")},
    {CURLE_FTP_ACCEPT_FAILED, QT_TRANSLATE_NOOP("FtpErrorText", "FTP数据连接失败")},
    {CURLE_FTP_ACCEPT_TIMEOUT, QT_TRANSLATE_NOOP("FtpErrorText", "FTP数据连接失败")},
    {CURLE_FTP_PORT_FAILED, QT_TRANSLATE_NOOP("FtpErrorText", "FTP数据连接失败")},
    {CURLE_FTP_COULDNT_SET_TYPE, QT_TRANSLATE_NOOP("FtpErrorText", "FTP服务器拒绝二进制传输")},
    {CURLE_ABORTED_BY_CALLBACK, QT_TRANSLATE_NOOP("FtpErrorText", "上传已停止")},
    {CURLE_OUT_OF_MEMORY, QT_TRANSLATE_NOOP("FtpErrorText", "内存不足")},
};

} // namespace

QString ftpErrorText(int curlCode, int replyCode)
{
    QString text;
    // QT_TRANSLATE_NOOP only marks the table's texts for extraction, so the translation happens on
    // each call and follows the translator installed at that moment. The context name has to match
    // the one in the table, or the lookup finds nothing.
    for (const CodeText &entry : CodeTexts)
        if (entry.code == curlCode)
            text = QCoreApplication::translate("FtpErrorText", entry.text);
    // A code outside the table still shows its number, so the cause can be looked up.
    if (text.isEmpty())
        text = QCoreApplication::translate("FtpErrorText", "FTP上传失败（错误 %1）").arg(curlCode);
    // FTP replies from 400 up report failure: code 25 with reply 553 gives the CURLE_UPLOAD_FAILED
    // text followed by 553, while 226 or 0 adds nothing.
    if (replyCode >= 400)
        text += QCoreApplication::translate("FtpErrorText", "（服务器回复 %1）").arg(replyCode);
    return text;
}
