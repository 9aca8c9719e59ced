#include "oae/NItemOAERecvInfo.h"
#include "ui_NItemOAERecvInfo.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/ButtonText.h"
#include "oae/NOAEGraph.h"
#include "oae/NOAEViewChart.h"
#include "oae/OAEOutputs.h"
#include "oae/OAERecvRules.h"
#include "oae/OAEReportOutput.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QResizeEvent>

namespace {

constexpr int SummaryHeight = 49;
// Beside the subject's text in its frame: the cancel button and a gap.
constexpr int SubjectFrameMargin = 25;

template <int K> QString resultText(const OAESection<K> &section)
{
    if (section.notTested)
        return NItemOAERecvInfo::tr("未测试");
    return section.pass ? QCoreApplication::translate("QObject", "通过")
                        : QCoreApplication::translate("QObject", "转诊");
}

} // namespace

NItemOAERecvInfo::NItemOAERecvInfo(bool flag, const OAEDataInfo &record, QWidget *parent)
    : QFrame(parent), ui(new Ui::NItemOAERecvInfo)
{
    Q_UNUSED(flag)
    ui->setupUi(this);
    ui->frameSummary->setFixedHeight(SummaryHeight);
    // The spaces around the subject's frame take only what the row has
    // spare, so that spare is the room the frame has (see updateSubjectText).
    for (QSpacerItem *space : {ui->spacer_5, ui->spacer_6, ui->spacer_7, ui->spacer_8})
        space->changeSize(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumHeight(SummaryHeight + 1);
    // The detail chart is built only when the detail is first opened: a page
    // lists thousands of rows, and most are never opened.
    ui->frameDetail->hide();
    ui->btnDetail->hide();
    ui->btnRemoveSubject->hide();
    resize(width(), SummaryHeight);
    ui->labelLine->setGeometry(0, SummaryHeight, width(), 1);
    setRecord(record);
}

NItemOAERecvInfo::~NItemOAERecvInfo()
{
    delete ui;
}

bool NItemOAERecvInfo::hasTestedSection() const
{
    return !data.teoaeLeft.notTested || !data.teoaeRight.notTested || !data.dpoaeLeft.notTested ||
           !data.dpoaeRight.notTested;
}

void NItemOAERecvInfo::setRecord(const OAEDataInfo &record)
{
    data = record;
    const bool tested = hasTestedSection();
    ui->frameDetail->setFixedHeight(detailHeight(data));
    if (chart)
        chart->setData(data, true);
    ui->btnDetail->setVisible(tested);
    ui->btnPrint->setVisible(tested);
    ui->btnExport->setVisible(tested);
    ui->btnMatch->setEnabled(tested);
    refreshDisplay();
}

// One row of graphs per test kind with a tested ear, as the chart in
// list-item style takes them.
int NItemOAERecvInfo::detailHeight(const OAEDataInfo &record)
{
    const int rows = int(!record.teoaeLeft.notTested || !record.teoaeRight.notTested) +
                     int(!record.dpoaeLeft.notTested || !record.dpoaeRight.notTested);
    return rows * NOAEGraph::itemHeight();
}

void NItemOAERecvInfo::buildDetailChart()
{
    if (chart)
        return;
    chart = new NOAEViewChart(ui->frameDetail);
    chart->setObjectName(QStringLiteral("frameDetailChart"));
    chart->setItemStyle(false, true);
    chart->setData(data, true);
    auto *layout = new QGridLayout(ui->frameDetail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart);
}

void NItemOAERecvInfo::setDeviceSN(const QString &sn)
{
    deviceSerial = sn;
    refreshDisplay();
}

void NItemOAERecvInfo::setRecordId(const QString &id)
{
    data.recordId = id;
    refreshDisplay();
}

void NItemOAERecvInfo::setMatch(bool matched, const SubjectInfo &subject,
                                const QString &testDoctor, const QString &testDoctorName)
{
    this->matched = matched;
    this->subject = subject;
    doctor = testDoctor;
    doctorName = testDoctorName;
    refreshDisplay();
}

void NItemOAERecvInfo::updateSubject(const SubjectInfo &subject)
{
    this->subject = subject;
    updateSubjectText();
}

void NItemOAERecvInfo::setChecked(bool checked)
{
    ui->checkBox->setChecked(checked);
}

bool NItemOAERecvInfo::isChecked() const
{
    return ui->checkBox->isChecked();
}

void NItemOAERecvInfo::refreshDisplay()
{
    QString time = data.recordTime;
    ui->labelTestTime->setText(time.replace(QLatin1Char(' '), QStringLiteral("   ")));
    ui->labelTestDev->setText(AppGlobals::devices.value(deviceSerial, deviceSerial));
    ui->labelTestNum->setText(data.recordId.right(2));
    ui->labelTEL->setText(resultText(data.teoaeLeft));
    ui->labelTER->setText(resultText(data.teoaeRight));
    ui->labelDPL->setText(resultText(data.dpoaeLeft));
    ui->labelDPR->setText(resultText(data.dpoaeRight));
    ui->btnMatch->setVisible(!matched);
    ui->btnDelCache->setVisible(!matched);
    ui->btnUpload->setVisible(matched);
    ui->frameSubjectInfo->setVisible(matched);
    if (matched)
        updateSubjectText();
}

void NItemOAERecvInfo::updateSubjectText()
{
    // The subject's frame takes no more than the room the summary bar has
    // beside everything else at its size hint, the same in every row: so no
    // row's columns move for a long name, matched or not.
    ui->frameSubjectInfo->setFixedWidth(ui->btnMatch->width());
    QLayout *bar = ui->frameSummary->layout();
    bar->invalidate();
    bar->activate();
    const int spare = qMax(0, ui->frameSummary->width() - bar->sizeHint().width());
    const int room = qMax(0, ui->btnMatch->width() + spare - SubjectFrameMargin);
    const QFont font = ui->btnSubjectInfo->font();
    const QString text = matchedSubjectText(subject, font, room);
    const int w = qMin(room, QFontMetrics(font).horizontalAdvance(text));
    ui->btnSubjectInfo->setText(asTypedOnButton(text));
    ui->frameSubjectInfo->setFixedWidth(w + SubjectFrameMargin);
    ui->btnSubjectInfo->resize(w, ui->btnSubjectInfo->height());
    ui->btnRemoveSubject->move(w + 5, ui->btnRemoveSubject->y());
}

void NItemOAERecvInfo::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    if (matched)
        ui->btnRemoveSubject->show();
    setStyleProperty(ui->frameSummary, "Item", QStringLiteral("selected"));
}

void NItemOAERecvInfo::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    if (matched)
        ui->btnRemoveSubject->hide();
    // An open detail keeps the selected look.
    if (ui->frameDetail->isHidden())
        setStyleProperty(ui->frameSummary, "Item", QStringLiteral("normal"));
}

void NItemOAERecvInfo::on_btnDetail_clicked(bool checked)
{
    if (checked) {
        buildDetailChart();
        ui->frameDetail->show();
        const int h = ui->frameDetail->height();
        ui->labelLine->move(0, h + SummaryHeight);
        resize(width(), h + SummaryHeight + 1);
    } else {
        ui->frameDetail->hide();
        ui->labelLine->move(0, SummaryHeight);
        resize(width(), SummaryHeight + 1);
    }
    emit signal_itemResize();
}

void NItemOAERecvInfo::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ui->frameSummary->resize(width(), SummaryHeight);
    ui->frameDetail->resize(width() - 30, ui->frameDetail->height());
    ui->labelLine->resize(width(), 1);
    // The subject text is fitted to the space the new width leaves.
    if (matched && event->size().width() != event->oldSize().width())
        updateSubjectText();
}

TestInfo NItemOAERecvInfo::testInfo() const
{
    TestInfo test = oaeOutputTest(data, deviceSerial, doctor, doctorName);
    test.dataDesc = data.dataDesc();
    return test;
}

void NItemOAERecvInfo::on_btnMatch_clicked()
{
    emit signal_itemSelectSubject(this);
}

void NItemOAERecvInfo::on_btnDelCache_clicked()
{
    emit signal_itemDeleteCache(this);
}

void NItemOAERecvInfo::on_btnPrint_clicked()
{
    emit signal_itemPrint(this);
}

void NItemOAERecvInfo::on_btnRemoveSubject_clicked()
{
    emit signal_itemDisassociate(this);
}

void NItemOAERecvInfo::on_btnExport_clicked()
{
    emit signal_itemExport(this);
}

void NItemOAERecvInfo::on_btnSubjectInfo_clicked()
{
    previewOAEReport(subject, testInfo());
}

void NItemOAERecvInfo::on_btnUpload_clicked()
{
    oaeOutputs()->addUploadTask(subject, testInfo());
}
