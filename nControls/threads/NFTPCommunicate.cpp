#include "nControls/threads/NFTPCommunicate.h"

#include "transfer/FtpErrorText.h"
#include "transfer/UploadGate.h"
#include "transfer/FtpUploadTarget.h"

#include <QThread>
#include <QTimer>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

NFTPCommunicate::NFTPCommunicate(QString serverIP, int serverPort, QString userName,
                                 QString password, QObject *parent)
    : QObject(parent),
      serverIP(std::move(serverIP)),
      serverPort(serverPort),
      userName(std::move(userName)),
      password(std::move(password))
{
    initCurlOnce();
    qRegisterMetaType<NItemUploadTask *>("NItemUploadTask*");
}

NFTPCommunicate::~NFTPCommunicate()
{
    if (curl)
        curl_easy_cleanup(static_cast<CURL *>(curl));
}

void NFTPCommunicate::setStallTimeout(int seconds)
{
    stallSeconds = qMax(1, seconds);
}

void NFTPCommunicate::setPutGate(std::shared_ptr<UploadGate> putGate)
{
    gate = std::move(putGate);
}

void NFTPCommunicate::onThreadStart()
{
    running = true;
}

void NFTPCommunicate::onThreadStop()
{
    running = false;
    if (reconnectTimer)
        reconnectTimer->stop();
}

void NFTPCommunicate::onFTPConnectToServer()
{
    if (!reconnectTimer) {
        reconnectTimer = new QTimer(this);
        reconnectTimer->setSingleShot(true);
        connect(reconnectTimer, &QTimer::timeout, this, &NFTPCommunicate::connectFtp);
    }
    connectFtp();
}

void NFTPCommunicate::onUploadReport(QByteArray data, QString path, NItemUploadTask *item)
{
    // One upload waits at a time; the one it replaces is answered, so that
    // its task row does not wait for a result that never comes.
    if (hasPending)
        finishPut(false, tr("上传被新的上传任务取代，未上传"));
    hasPending = true;
    pendingData = std::move(data);
    pendingPath = std::move(path);
    pendingTask = item;
    const QString problem = FtpUploadTarget::pathProblem(pendingPath);
    if (!problem.isEmpty()) {
        finishPut(false, problem);
        return;
    }
    if (loggedIn)
        startPut();
}

void NFTPCommunicate::setLoggedIn(bool state)
{
    loggedIn = state;
    if (reportedState == int(state))
        return;
    reportedState = int(state);
    emit signal_FTPConnectState(state);
}

void NFTPCommunicate::prepareHandle()
{
    if (!curl)
        curl = curl_easy_init();
    CURL *handle = static_cast<CURL *>(curl);
    // Reset keeps the open control connection for the next request.
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERNAME, userName.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(kConnectTimeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(stallSeconds));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(stallSeconds));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &NFTPCommunicate::progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &NFTPCommunicate::discardReply);
}

bool NFTPCommunicate::perform(QString *error)
{
    CURL *handle = static_cast<CURL *>(curl);
    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return true;
    if (error) {
        long replyCode = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &replyCode);
        *error = ftpErrorText(result, int(replyCode));
    }
    return false;
}

// Once bytes went, a failed put may be a file stored whole whose answer came
// late or not at all, or a server that stopped reading: the file's size on
// the server tells. A cut file is removed. A stop request ends the worker
// instead.
bool NFTPCommunicate::judgeByStoredSize()
{
    const auto stopping = [] { return QThread::currentThread()->isInterruptionRequested(); };
    if (stopping())
        return false;
    if (storedWhole())
        return true;
    if (!stopping())
        removeCutFile();
    return false;
}

bool NFTPCommunicate::storedWhole()
{
    prepareHandle();
    CURL *handle = static_cast<CURL *>(curl);
    const QByteArray url = FtpUploadTarget::fileUrl(serverIP, serverPort, pendingPath);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_off_t size = -1;
    if (!perform(nullptr) ||
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK)
        return false;
    return size == curl_off_t(pendingData.size());
}

// Part of a report must not stay under the report's name. A server that
// refuses DELE keeps it; the row has failed either way.
void NFTPCommunicate::removeCutFile()
{
    prepareHandle();
    CURL *handle = static_cast<CURL *>(curl);
    const QByteArray url = FtpUploadTarget::serverUrl(serverIP, serverPort);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    const QByteArray command = "DELE " + pendingPath.toUtf8();
    curl_slist *commands = curl_slist_append(nullptr, command.constData());
    curl_easy_setopt(handle, CURLOPT_QUOTE, commands);
    perform(nullptr);
    curl_easy_setopt(handle, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
}

// A login, or on the open connection a NOOP: either way the server has
// answered a command when it succeeds.
void NFTPCommunicate::connectFtp()
{
    if (!running || QThread::currentThread()->isInterruptionRequested())
        return;
    if (!FtpUploadTarget::serverProblem(serverIP, serverPort).isEmpty()) {
        // Nothing is sent to an address that cannot be one.
        setLoggedIn(false);
        return;
    }
    prepareHandle();
    CURL *handle = static_cast<CURL *>(curl);
    const QByteArray url = FtpUploadTarget::serverUrl(serverIP, serverPort);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_slist *commands = curl_slist_append(nullptr, "NOOP");
    curl_easy_setopt(handle, CURLOPT_QUOTE, commands);
    const bool ok = perform(nullptr);
    curl_easy_setopt(handle, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
    setLoggedIn(ok);
    if (ok && hasPending) {
        startPut();
        return;
    }
    if (running)
        reconnectTimer->start(ok ? kKeepAliveMs : kReconnectPauseMs);
}

void NFTPCommunicate::startPut()
{
    if (gate && !gate->begin(pendingTask)) {
        // Given up by the queue before it began: nothing goes out.
        finishPut(false, tr("上传已放弃，未开始"));
        if (running)
            reconnectTimer->start(kKeepAliveMs);
        return;
    }
    emit signal_uploadStarted(pendingTask);
    reconnectTimer->stop();
    prepareHandle();
    CURL *handle = static_cast<CURL *>(curl);
    const QByteArray url = FtpUploadTarget::fileUrl(serverIP, serverPort, pendingPath);
    pendingOffset = 0;
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &NFTPCommunicate::readPending);
    curl_easy_setopt(handle, CURLOPT_READDATA, this);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(pendingData.size()));
    // One STOR with the whole path: no CWD, no folder is made.
    curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    QString error;
    putRunning = true;
    bool ok = perform(&error);
    putRunning = false;
    if (!ok && pendingOffset > 0)
        ok = judgeByStoredSize();
    finishPut(ok, error);
    if (!running)
        return;
    // After a failure the next attempt tells whether the server is still there.
    reconnectTimer->start(ok ? kKeepAliveMs : kReconnectPauseMs);
}

void NFTPCommunicate::finishPut(bool ok, const QString &error)
{
    NItemUploadTask *task = pendingTask;
    if (gate)
        gate->end(task);
    hasPending = false;
    pendingData.clear();
    pendingOffset = 0;
    pendingTask = nullptr;
    pendingPath.clear();
    emit signal_uploadReportFinish(ok, task, ok ? QString() : error);
}

// libcurl calls this at least once a second, also while it waits for a
// connection or a reply: the only place a blocked request can be ended. A
// put given up stops only while none of its bytes has gone: stopped later
// it would leave part of a report under the report's name, and once its
// bytes flow only the server's answer (or the stall limit) tells whether
// the file was stored.
int NFTPCommunicate::progress(void *worker, curl_off_t, curl_off_t, curl_off_t,
                              curl_off_t sent)
{
    if (QThread::currentThread()->isInterruptionRequested())
        return 1;
    const auto *self = static_cast<NFTPCommunicate *>(worker);
    return self->putRunning && self->gate && sent == 0
                   && self->gate->stopRequested(self->pendingTask)
               ? 1
               : 0;
}

size_t NFTPCommunicate::readPending(char *buffer, size_t size, size_t count, void *worker)
{
    auto *self = static_cast<NFTPCommunicate *>(worker);
    const qint64 left = self->pendingData.size() - self->pendingOffset;
    const size_t chunk = size_t(qMin<qint64>(left, qint64(size * count)));
    std::memcpy(buffer, self->pendingData.constData() + self->pendingOffset, chunk);
    self->pendingOffset += qint64(chunk);
    return chunk;
}

size_t NFTPCommunicate::discardReply(char *, size_t size, size_t count, void *)
{
    return size * count;
}
