#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// Prints report pages from a thread of its own: one image per page, scaled
// into the printable area at its top left with its aspect ratio kept. Each
// job ends in one signal_printReportFinish, also when it failed, so that
// the print queue moves on.
class NPrinterCommunicate : public QObject {
    Q_OBJECT
public:
    explicit NPrinterCommunicate(QObject *parent = nullptr);

    // One page on the named printer; empty on success, otherwise the
    // translated reason. Also the report print page's test print.
    QString printPage(const QImage &image, const QString &name, int sizeId, double left,
                      double top, double right, double bottm);

signals:
    // errStr is empty on success, otherwise the translated reason.
    void signal_printReportFinish(bool isSucceed, QString errStr);

public slots:
    void onThreadStart();
    void onThreadStop();
    void onPrinterReport(QImage reportImage, QString name, int sizeId, double left, double top,
                         double right, double bottm);
};
