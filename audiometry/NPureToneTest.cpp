/*
 * Joins the audiogram chart to the points that come from the device, from the mouse and from
 * stored tests. A device status enters through onDeviceData(), which drops repeats, keeps the new
 * one in lastData and, outside speech mode, passes it on to the indicators and the chart. The
 * manual tab arms the chart's mouse input, and the conduction, masking and response buttons decide
 * what a click places. startTest() and viewTest() switch between live entry and showing a stored
 * test, and a successful saveTest() ends the entry. Tab positions are cached, so inserting or
 * removing a tab must be followed by updateTabIndices().
 */
#include "audiometry/NPureToneTest.h"

#include "audiometry/AudiogramData.h"
#include "audiometry/AudiogramSymbols.h"
#include "audiometry/PureToneIndicators.h"
#include "audiometry/PureToneTestRecord.h"
#include "audiometry/TestDateAge.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SubjectInfo.h"
#include "common/TestInfo.h"
#include "nControls/FoldingPanel.h"
#include "nControls/NTimedDialog.h"
#include "nControls/WarningBox.h"
#include "ui_NPureToneTest.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// The value of AudiometerDataInfo::mode at which this page shows a message in place of the
// indicators and passes nothing on to the chart.
const int SpeechMode = 2;

// The audiogram's ear colours: blue for the left ear, red for the right.
QColor earColour(bool isLeft)
{
    return isLeft ? QColor(16, 0, 213) : QColor(213, 0, 16);
}

// The sides are places on the screen, not ears: fromStatus() is given the reverse setting and has
// already decided which ear stands on which hand.
void showSide(QLabel *type, QLabel *level, QLabel *ring, const PureToneIndicators::Side &side)
{
    type->setText(side.type);
    level->setText(side.level);
    ring->setEnabled(side.ringEnabled);
    setStyleProperty(ring, "Icon", side.ringIcon);
}

} // namespace

// The order counts: the keypad tab goes before the tab positions are cached, and the folding at
// the end compares the current tab with the cached manualTabIndex.
NPureToneTest::NPureToneTest(QWidget *parent) : QFrame(parent), ui(new Ui::NPureToneTest)
{
    ui->setupUi(this);
    ui->framePureToneChart->loadSettings(false, false);
    ui->labelLegend->clear();

    // In frameMore's coordinates from here on, which is what showEvent() counts on when it moves
    // the frame to (0, 0).
    ui->frameCtrlBtn->setParent(ui->frameMore);
    ui->labelManualCurState->hide();

    // The keypad tab mirrors the device's keys; the device itself is used.
    ui->tabWidget->removeTab(0);
    // Removing tab 0 moves the remaining tabs down by one, so positions taken any earlier would be
    // wrong.
    updateTabIndices();
    ui->tabPureToneCtrl->hide();
    ui->frameCtrlBtn->hide();
    ui->btnPureSpeechSwitch->hide();
    ui->framePureToneState->hide();

    // The button ids are the chart's row numbers, so checkedId() can be handed to the chart as the
    // row of a point without a lookup.
    conductionGroup.addButton(ui->radioManualAir, RowAir);
    conductionGroup.addButton(ui->radioManualBone, RowBone);
    conductionGroup.addButton(ui->radioManualSPK, RowSoundField);
    // Here the id is the answer itself, 1 for heard and 0 for not heard; onManualModeTypeChanged()
    // compares it with 1.
    responseGroup.addButton(ui->btnManualNone, 0);
    responseGroup.addButton(ui->btnManualHave, 1);
    ui->btnManualHave->setChecked(true);
    connect(&conductionGroup, &QButtonGroup::idClicked, this,
            &NPureToneTest::onManualModeTypeChanged);
    connect(&responseGroup, &QButtonGroup::idClicked, this,
            &NPureToneTest::onManualModeTypeChanged);
    connect(ui->framePureToneChart, &NPureToneTestChart::signal_updateAuxiliaryDiagnosis, this,
            &NPureToneTest::signal_updateAuxiliaryDiagnosis);

    loadTestSettings();
    // eventFilter() draws the legend and both response buttons and makes frameHide work like a
    // button; without the filter none of that happens.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->labelLegend), static_cast<QWidget *>(ui->btnManualHave),
          static_cast<QWidget *>(ui->btnManualNone), static_cast<QWidget *>(ui->frameHide)})
        w->installEventFilter(this);
    setMouseTracking(true);
    on_btnHide_clicked();
}

NPureToneTest::~NPureToneTest()
{
    delete ui;
}

// Reads only the page's own plan. The chart reads its settings from the same file in its
// loadSettings(), so a change of settings needs both calls, as in reloadSettings().
void NPureToneTest::loadTestSettings()
{
    plan = PureToneTestPlan::read(categoryIniPath('A'), AppGlobals::language);
}

void NPureToneTest::reloadSettings()
{
    loadTestSettings();
    ui->framePureToneChart->loadSettings(false, false);
    // The order of the ears in the legend follows plan.reverse(), which may just have changed.
    ui->labelLegend->update();
    // The last status is laid out again because the reverse setting decides the hand of each ear.
    // While the message is up, or after a speech status, there are no indicators to lay out.
    if (ui->labelPureToneStateErr->isHidden() && lastData.mode != SpeechMode)
        updateIndicators();
}

void NPureToneTest::setConnectState(bool connected)
{
    this->connected = connected;
    updateDeviceState();
}

// The states are tested in order of weight: a missing link wins over speech mode, because lastData
// then describes a device that no longer answers. Speech mode leaves the chart's live state as it
// was.
void NPureToneTest::updateDeviceState()
{
    if (!connected) {
        ui->labelPureToneStateErr->setText(tr("无法获取设备状态，请检查设备连接"));
        ui->labelPureToneStateErr->show();
        ui->framePureToneState->hide();
        ui->framePureToneChart->setDeviceLive(false);
    } else if (lastData.mode == SpeechMode) {
        ui->labelPureToneStateErr->setText(tr("设备状态不在纯音测试模式，请切换"));
        ui->labelPureToneStateErr->show();
        ui->framePureToneState->hide();
    } else {
        ui->frameState->show();
        ui->framePureToneState->show();
        ui->labelPureToneStateErr->hide();
        ui->tabPureToneCtrl->setEnabled(true);
        ui->tabManual->setEnabled(true);
        ui->framePureToneChart->setDeviceLive(true);
    }
}

void NPureToneTest::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    updateDeviceState();
    ui->frameCtrlBtn->move(0, 0);
    // Centred here because frameMore has no final width in the constructor. A frame of 400 pixels
    // and a button of 60 give x = 170.
    ui->btnHide->move((ui->frameMore->width() - ui->btnHide->width()) / 2, 2);
}

void NPureToneTest::onDeviceData(const AudiometerDataInfo &data)
{
    // The device repeats its status in every reply.
    if (data == lastData)
        return;
    // Stored before the mode is looked at, because updateDeviceState() and updateIndicators() read
    // lastData and not the argument.
    lastData = data;
    if (data.mode == SpeechMode) {
        // The hidden message label doubles as the record of the state on show, so a run of
        // differing speech statuses raises the message once.
        if (ui->labelPureToneStateErr->isHidden())
            updateDeviceState();
        return;
    }
    // The message may stand for speech mode or for a lost link. updateDeviceState() decides
    // afresh, so a tone status takes it down only while the link is marked as connected.
    if (!ui->labelPureToneStateErr->isHidden())
        updateDeviceState();
    processDeviceData();
}

void NPureToneTest::processDeviceData()
{
    updateIndicators();
    // The chart takes the status before anything below runs, so the diagnosis text sent at the end
    // already counts this change.
    ui->framePureToneChart->setDeviceData(lastData, true);
    // The device moves on as if the point were stored; the operator must
    // know it is not, and the device is not sent on from a column the
    // audiogram does not have.
    if (isUnplaceablePoint(lastData)) {
        const QString text = unplaceablePointText(lastData);
        // The zero timer opens the box from the event loop, after this handler has returned. The
        // text is captured by value because the local is gone by then, and the context object
        // cancels the call if the page is destroyed first.
        QTimer::singleShot(0, this, [this, text] { showWarning(text); });
        return;
    }
    // A stored point, heard or not, sends the device on. The plan works out the step from the
    // column of the point just stored and from the mode.
    if (lastData.action == ActionStoreHeard || lastData.action == ActionStoreNotHeard)
        emit signal_NextFreqColSpan(plan.columnStep(freqIndexOf(lastData.freqHz), lastData.mode));
    // A range test over the action codes: a code added between ActionStoreHeard and ActionClearAll
    // will refresh the diagnosis as well.
    if (lastData.action >= ActionStoreHeard && lastData.action <= ActionClearAll)
        emit signal_updateAuxiliaryDiagnosis(ui->framePureToneChart->auxiliaryDiagnosisText());
}

void NPureToneTest::updateIndicators()
{
    // Everything shown comes from one evaluation of lastData, so the two hands, the background and
    // the frequency cannot disagree.
    const PureToneIndicators ind = PureToneIndicators::fromStatus(lastData, plan.reverse());
    setStyleProperty(ui->framePureToneState, "BG", ind.stateBg);
    showNBNPanel(ind.testOnLeftHand, ind.masking);
    showSide(ui->labelLSideType, ui->labelLSideDB, ui->labelLSideRing, ind.leftHand);
    showSide(ui->labelRSideType, ui->labelRSideDB, ui->labelRSideRing, ind.rightHand);
    ui->labelFreq->setText(ind.freq);
}

// The visibility of frameNBNCtrl follows masking in any case; the two key blocks change places
// only while their tab exists, is the current one and is unfolded.
void NPureToneTest::showNBNPanel(bool shownLeft, bool masking)
{
    ui->frameNBNCtrl->setVisible(masking);
    if (isPanelCollapsed() || ctrlTabIndex < 0 || ui->tabWidget->currentIndex() != ctrlTabIndex)
        return;
    // The level keys sit on the tested ear's side, the noise keys opposite.
    ui->gridLayoutCtrl->removeWidget(ui->frameDBCtrlBG);
    ui->gridLayoutCtrl->removeWidget(ui->frameNBNCtrlBG);
    // Columns 1 and 3 of row 1 are the two places. With shownLeft the level keys go to 1 and the
    // noise keys to 3, otherwise the reverse; both were taken out first, so the target cell is
    // free.
    ui->gridLayoutCtrl->addWidget(ui->frameDBCtrlBG, 1, shownLeft ? 1 : 3);
    ui->gridLayoutCtrl->addWidget(ui->frameNBNCtrlBG, 1, shownLeft ? 3 : 1);
}

// indexOf() gives -1 for a page that is not in the tab widget at the moment, which is how a
// removed tab is recognised.
void NPureToneTest::updateTabIndices()
{
    legendTabIndex = ui->tabWidget->indexOf(ui->tabLegend);
    ctrlTabIndex = ui->tabWidget->indexOf(ui->tabPureToneCtrl);
    manualTabIndex = ui->tabWidget->indexOf(ui->tabManual);
}

bool NPureToneTest::isPanelCollapsed() const
{
    return FoldingPanel::isCollapsed(ui->tabWidget);
}

void NPureToneTest::expandPanel()
{
    // The strip has to come back with the panel, since a mouse release on it is one way to fold
    // the panel again.
    ui->frameHide->show();
    FoldingPanel::expand(ui->frameMore, ui->tabWidget);
}

// Qt also sends this signal for a click on the tab that is already current, so a folded panel can
// be opened without changing tabs. It comes before the switch, so currentIndex() still names the
// tab being left.
void NPureToneTest::on_tabWidget_tabBarClicked(int index)
{
    if (isPanelCollapsed())
        expandPanel();
    const int old = ui->tabWidget->currentIndex();
    if (old == legendTabIndex || index == legendTabIndex)
        update();
    if (index == legendTabIndex)
        ui->labelLegend->update();
    if (index == manualTabIndex) {
        ui->framePureToneChart->setManualInput(true);
        if (!conductionGroup.checkedButton())
            ui->radioManualAir->setChecked(true);
        // setChecked() does not send idClicked, so the chart is told the row and flag here;
        // otherwise a click could place a point of an earlier kind.
        onManualModeTypeChanged();
    } else {
        ui->framePureToneChart->setManualInput(false);
    }
}

// Besides the button's click this serves the constructor, startTest(), saveTest() and a mouse
// release on frameHide.
void NPureToneTest::on_btnHide_clicked()
{
    ui->frameHide->hide();
    FoldingPanel::collapse(ui->frameMore, ui->tabWidget);
    ui->frameCtrlBtn->hide();
    // With the box checked the mouse still enters points into the chart.
    if (ui->tabWidget->currentIndex() == manualTabIndex && !ui->checkUseManual->isChecked())
        ui->framePureToneChart->setManualInput(false);
}

void NPureToneTest::onManualModeTypeChanged()
{
    const int row = conductionGroup.checkedId();
    int flag = 1; // comfort levels are always heard, never masked
    // For the other rows the flag joins masking and response. The fixed 1 is the flag of a point
    // heard without masking.
    if (row != RowMcl && row != RowUcl)
        flag = makePointFlag(ui->btnNBN->isChecked(), responseGroup.checkedId() == 1);
    // The chart keeps this pair and uses it for the clicks that follow, so a new conduction,
    // masking or response choice has to pass through here to take effect.
    ui->framePureToneChart->setManualPointKind(row, flag);
    setStyleProperty(
        ui->frameHave, "BG",
        QLatin1String(ui->btnManualHave->isChecked() ? "manualChecked" : "manualUnchecked"));
    setStyleProperty(
        ui->frameNone, "BG",
        QLatin1String(ui->btnManualNone->isChecked() ? "manualChecked" : "manualUnchecked"));
    // The marks are drawn by paintResponseButton() from the row and the masking state. Qt knows
    // nothing of that link and would not repaint the buttons by itself.
    ui->btnManualHave->update();
    ui->btnManualNone->update();
}

void NPureToneTest::on_btnNBN_clicked(bool)
{
    onManualModeTypeChanged();
}

void NPureToneTest::on_framePureToneChart_signal_mouseEnter(bool isLeft)
{
    if (isPanelCollapsed() || isLeft == mouseOnLeft)
        return;
    // The response buttons show the mark of the ear under the mouse.
    mouseOnLeft = isLeft;
    ui->btnManualHave->update();
    ui->btnManualNone->update();
}

void NPureToneTest::on_framePureToneChart_signal_mouseLeave()
{
    ui->labelManualCurState->hide();
}

void NPureToneTest::on_framePureToneChart_signal_mouseUpdateFreqDb(bool isUpdateData,
                                                                   QString freqStr, QString dBStr)
{
    QLabel *label = ui->labelManualCurState;
    if (label->isHidden())
        label->show();
    // The label follows every reported move, shifted by 10 pixels so that it stays clear of the
    // pointer. With isUpdateData false it only moves and keeps its text.
    label->move(ui->framePureToneChart->mapFromGlobal(QCursor::pos()) + QPoint(10, 10));
    if (!isUpdateData)
        return;
    const QString line1 =
        QLatin1String("  ") + freqStr + QLatin1String("Hz,") + dBStr + QLatin1String("dB ");
    QString line2 = QLatin1String("  ");
    if (conductionGroup.checkedButton())
        line2 += conductionGroup.checkedButton()->text() + QLatin1Char(',');
    if (ui->btnNBN->isChecked())
        line2 += tr("掩蔽") + QLatin1Char(',');
    line2 += ui->btnManualHave->isChecked() ? tr("有响应") : tr("无响应");
    const QFontMetrics metrics(label->font());
    const int width = qMax(metrics.horizontalAdvance(line1), metrics.horizontalAdvance(line2));
    // Sized for the wider of the two lines: widths of 90 and 70 pixels and a font height of 15
    // give a label of 96 by 34.
    label->resize(width + 6, 2 * metrics.height() + 4);
    label->setText(line1 + QLatin1Char('\n') + line2);
}

// Opened without a nested event loop: the device keeps talking while the
// operator reads it, and later statuses are taken as usual.
void NPureToneTest::showWarning(const QString &text)
{
    openWarningBox(tr("测试点未记录"), text);
}

void NPureToneTest::on_btnFormEntry_clicked()
{
    NTimedDialog(QStringLiteral("该功能暂不可用"), 1, nullptr);
}

void NPureToneTest::on_btnONID_clicked()
{
    emit signal_gotoONIDTest();
}

void NPureToneTest::on_btnPureSpeechSwitch_clicked()
{
    emit signal_gotoSpeechTest();
}

bool NPureToneTest::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->frameHide) {
        if (event->type() == QEvent::Enter)
            setStyleProperty(ui->frameHide, "BG", QStringLiteral("gray"));
        else if (event->type() == QEvent::Leave)
            setStyleProperty(ui->frameHide, "BG", QStringLiteral("white"));
        else if (event->type() == QEvent::MouseButtonRelease)
            on_btnHide_clicked();
    } else if (watched == ui->btnManualHave || watched == ui->btnManualNone) {
        if (event->type() == QEvent::Paint) {
            // Returning true keeps the button's own painting from running, so what is drawn here
            // is all of its face.
            paintResponseButton(static_cast<QWidget *>(watched));
            return true;
        }
    } else if (watched == ui->labelLegend && event->type() == QEvent::Paint) {
        // The event goes on to the label afterwards; its text was cleared in the constructor, so
        // no text is drawn over the legend.
        paintLegend();
    }
    return QFrame::eventFilter(watched, event);
}

void NPureToneTest::paintResponseButton(QWidget *button)
{
    const bool have = button == ui->btnManualHave;
    const int w = button->width();
    const int h = button->height();
    QPainter painter(button);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, h - 20, w, 20), 10, 10);
    painter.fillPath(bar, QColor(0, 0, 0, 76));
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, h - 20, w, 20), Qt::AlignCenter, have ? tr("有响应") : tr("无响应"));

    QPainterPath mark;
    // The mark sits in the middle and grows with the button: a height of 90 gives a size of 20. It
    // shows the row, ear, masking and response that a click would now place.
    audiogramSymbolPath(&mark, (h - 10) / 4, w / 2, h / 2, conductionGroup.checkedId(), mouseOnLeft,
                        ui->btnNBN->isChecked(), have);
    painter.strokePath(mark, QPen(earColour(mouseOnLeft), 1));
}

void NPureToneTest::paintLegend()
{
    QLabel *label = ui->labelLegend;
    QFont font = label->font();
    // QFontInfo gives the size really in use; QFont::pixelSize() is -1 for a font set in points,
    // and taking 3 from that would give no usable size.
    font.setPixelSize(QFontInfo(font).pixelSize() - 3);
    // First the ear the chart shows on its left-hand side.
    const bool firstLeft = plan.reverse();
    const int half = label->width() / 2;

    QPainterPath grid;
    QPainterPath text;
    QPainterPath firstMarks;
    QPainterPath secondMarks;
    QSizeF first;
    QSizeF second;
    // Both calls add to the same grid and text paths, while the marks stay apart because each ear
    // has its own colour. The first call must come first: the second starts at the width it
    // reports.
    audiogramLegendPath(&first, firstLeft, false, &grid, &text, &firstMarks, QPointF(0, 0), half,
                        font);
    audiogramLegendPath(&second, !firstLeft, false, &grid, &text, &secondMarks,
                        QPointF(first.width(), 0), half, font);

    QPainter painter(label);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPath(grid);
    painter.fillPath(text, Qt::black);
    painter.strokePath(firstMarks, QPen(earColour(firstLeft), 1));
    painter.strokePath(secondMarks, QPen(earColour(!firstLeft), 1));
}

// removeTab() does not delete the page, so startTest() can insert the same widget again. A second
// call finds no tab and does nothing, as when a saved test is followed by viewing one.
void NPureToneTest::removeManualTab()
{
    const int index = ui->tabWidget->indexOf(ui->tabManual);
    if (index < 0)
        return;
    ui->tabWidget->removeTab(index);
    updateTabIndices();
    ui->tabManual->hide();
}

void NPureToneTest::setSubjectAgeSex(const SubjectInfo &subject, const QString &testDateTime)
{
    // In whole years on the test's date; today for a live test.
    ui->framePureToneChart->setAgeSex(ageYearsOnTestDate(subject, testDateTime),
                                      subject.isMale());
}

void NPureToneTest::startTest(const SubjectInfo &subject)
{
    // The tab is missing after viewTest() or saveTest(). It goes back in at position 0 and moves
    // the others up, hence the new indices.
    if (ui->tabWidget->indexOf(ui->tabManual) < 0) {
        ui->tabWidget->insertTab(0, ui->tabManual, tr("  录入  "));
        ui->btnManualHave->setChecked(true);
        ui->radioManualAir->setChecked(true);
        updateTabIndices();
    }
    setSubjectAgeSex(subject, QString());
    ui->frameState->show();
    ui->framePureToneChart->clearAll();
    ui->framePureToneChart->update();
    ui->frameOtherTest->show();
    updateONIDButton(false);
    if (!isPanelCollapsed())
        on_btnHide_clicked();
}

void NPureToneTest::viewTest(const SubjectInfo &subject, const TestInfo &test)
{
    // A stored test is shown, never edited.
    removeManualTab();
    setSubjectAgeSex(subject, test.testDateTime);
    ui->frameState->hide();
    // clearAll() also stops a blink left over from a live test; setData() does not touch the
    // timer.
    ui->framePureToneChart->clearAll();
    QString left;
    QString right;
    splitPureToneTestData(test.testData, &left, &right);
    ui->framePureToneChart->setData(left, right);
    ui->framePureToneChart->update();
    ui->frameOtherTest->hide();
    updateONIDButton(false);
}

bool NPureToneTest::saveTest(const QString &subjectId, TestInfo &test)
{
    // The record is built from the chart's own texts, so points from the device and from the mouse
    // are stored alike.
    const PureToneTestRecord record(ui->framePureToneChart->leftDataText(),
                                    ui->framePureToneChart->rightDataText());
    test.testData = record.testData();
    test.dataDesc = record.dataDesc();
    test.subType = 0;
    test.testDevCategroy = 'A';
    // On failure the page stays as it was and entry can go on, though the fields of test are
    // already filled.
    if (!test.insertToDb(subjectId))
        return false;
    updateONIDButton(true);
    removeManualTab();
    // Has to be said outright: with the manual tab gone, on_btnHide_clicked() no longer recognises
    // it and would leave the mouse input on.
    ui->framePureToneChart->setManualInput(false);
    ui->labelManualCurState->hide();
    ui->frameState->hide();
    if (!isPanelCollapsed())
        on_btnHide_clicked();
    return true;
}

QString NPureToneTest::auxiliaryDiagnosisText()
{
    return ui->framePureToneChart->auxiliaryDiagnosisText();
}

bool NPureToneTest::isEmpty() const
{
    return ui->framePureToneChart->isEmpty();
}

// Judges what the chart holds now, through the same record that saveTest() builds, so the test
// need not be stored yet.
bool NPureToneTest::checkONIDData(int ageYears, bool isMale) const
{
    const PureToneTestRecord record(ui->framePureToneChart->leftDataText(),
                                    ui->framePureToneChart->rightDataText());
    return record.hasOnidData(ageYears, isMale);
}

// The way on to the evaluation is offered only for a stored test and only when the settings enable
// it.
void NPureToneTest::updateONIDButton(bool saved)
{
    ui->btnONID->setVisible(saved && plan.onidEnabled());
}

QPixmap NPureToneTest::chartPixmap()
{
    // The rectangle is fixed in the chart's coordinates, so the size of the picture does not
    // follow the size of the window.
    return ui->framePureToneChart->grab(QRect(0, 0, 950, 1320));
}
