/*
 * Runs a caller's function on a settings file and reports whether the flush succeeded.
 * writeSettings hands back the reason as text, and writeSettingsChecked shows it through
 * showSaveError.
 */
#include "settings/SettingsWrite.h"

#include "common/SettingsFile.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

bool writeSettings(const QString &path, const std::function<void(SettingsFile &)> &write,
                   QString *problem, bool privateFile)
{
    SettingsFile file(path, privateFile ? SettingsFile::Private : SettingsFile::Shared);
    // The function only sets values; success is decided by the flush below.
    write(file);
    QString reason;
    if (!file.flush(&reason)) {
        // problem may be null when the caller needs only the result. If flush() gives no reason, a
        // general text names the file without its directory.
        if (problem)
            *problem = reason.isEmpty() ? QCoreApplication::translate(
                                              "SettingsWrite", "无法写入配置文件 %1")
                                              .arg(QFileInfo(path).fileName())
                                        : reason;
        return false;
    }
    return true;
}

void showSaveError(QWidget *parent, const QString &text)
{
    NDialog frame(parent);
    auto *box = new NMessageBox(&frame, NMessageBox::ErrMsg, text);
    frame.setContent(box, QCoreApplication::translate("SettingsWrite", "保存失败"), false, false);
    frame.exec();
}

bool writeSettingsChecked(const QString &path, const std::function<void(SettingsFile &)> &write,
                          QWidget *parent, bool privateFile)
{
    QString problem;
    if (writeSettings(path, write, &problem, privateFile))
        return true;
    // The box is modal, so false is returned only after it has been closed.
    showSaveError(parent, problem);
    return false;
}
