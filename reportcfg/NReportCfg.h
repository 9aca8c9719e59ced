/*
 * Declares a frame that keeps a printer list, page sizes, margins and a preview image with region
 * rectangles together as its state. Form widgets drive it through slots, while overridden event
 * handlers take filtered, paint and resize events. The public getters hand out copies of the
 * preview state.
 */
#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPrinterInfo>
#include <QRectF>

class QTimer;

namespace Ui {
class NReportCfg;
}

// The report print page of a device kind: printer, paper and margins of
// [Print], a miniature of the report page whose regions light up while the
// pointer is over their card, the editor of each region and a test print.
class NReportCfg : public QFrame {
    Q_OBJECT

public:
    explicit NReportCfg(QWidget *parent = nullptr);
    // Defined out of line because Ui::NReportCfg is incomplete here, and deleting ui needs the
    // full type.
    ~NReportCfg() override;

    void reloadCfg();
    void setReportSelectVisible(bool visible, int index);

    int currentReportIndex() const { return reportIndex; }
    int hoveredRegion() const { return hoveredPart; }
    // QImage shares its pixels until one side changes, so this copy is cheap and keeps its content
    // when previewImage is replaced.
    QImage preview() const { return previewImage; }
    QRectF previewArea() const { return previewRect; }
    QList<QRectF> regionRects() const { return partRects; }

signals:
    void signal_cfgBack();

private slots:
    // Qt's connectSlotsByName matches on_object_signal names at run time, so renaming a widget or
    // slot breaks the link without a compile error.
    void on_btnHeadEdit_clicked();
    void on_btnInfoEdit_clicked();
    void on_btnSubjectEdit_clicked();
    void on_btnTestEdit_clicked();
    void on_comboBoxPrinter_activated(int index);
    void on_btnPrinterTest_clicked();
    void on_doubleSpinLeft_valueChanged(double value);
    void on_doubleSpinRight_valueChanged(double value);
    void on_doubleSpinTop_valueChanged(double value);
    void on_doubleSpinBottom_valueChanged(double value);
    void on_btnSave_clicked();
    void on_comboReportSelect_currentIndexChanged(int index);
    void buildPreview();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadCfg();
    void fillPaperSizes(const QPrinterInfo &printer);
    bool saveCfg(QString *problem);
    void refreshPreview();
    void runEditor(QWidget *editor, class NDialog &dialog, const QString &title, bool fullHeight);
    const QPageSize *currentPaper() const;

    Ui::NReportCfg *ui;
    int reportIndex = 0;
    QList<QPrinterInfo> printers;
    QList<QPageSize> pageSizes;
    QString paperName;
    QMarginsF margins;
    QImage previewImage;
    QRectF previewRect;
    QList<QRectF> partRects;
    // Starts at -1, which hoveredRegion() passes on unchanged, so callers check it before using it
    // as an index.
    int hoveredPart = -1;
    QTimer *previewTimer = nullptr;
};
