/*
 * Shows the progress of a speech test from the stream of device statuses. Each status goes through
 * onDeviceData into m_tally, whose answer decides whether nothing, only the device state or also
 * the word counts are redrawn. The labels take their figures from the tally, so no count is kept
 * in the widgets.
 */
#include "audiometry/NSpeechTest.h"

#include "common/GlobalHelpers.h"
#include "common/SettingsFile.h"
#include "ui_NSpeechTest.h"

namespace {

// Compared with "<", so a higher mode also shows the speech state.
const int SpeechMode = 2;
const int WordPassed = 3;

} // namespace

NSpeechTest::NSpeechTest(QWidget *parent) : QFrame(parent), ui(new Ui::NSpeechTest)
{
    ui->setupUi(this);
}

NSpeechTest::~NSpeechTest()
{
    // Frees only the struct of pointers; the widgets are children of this frame and Qt deletes
    // them.
    delete ui;
}

void NSpeechTest::loadSettings()
{
    SettingsFile ini(categoryIniPath('A'));
    m_tally.setTotalWords(ini.value(QStringLiteral("Test/SpeechTotalWords")).toInt());
    // The range is read back from the tally, so bar and tally work with the same total.
    ui->progressBarCompletionRate->setRange(0, m_tally.totalWords());
    updateStatistics();
}

void NSpeechTest::setConnectState(bool connected)
{
    this->connected = connected;
    updateDeviceState();
}

void NSpeechTest::onDeviceData(const AudiometerDataInfo &data)
{
    const SpeechTestTally::Taken taken = m_tally.take(data);
    if (taken == SpeechTestTally::Taken::Repeated)
        return;
    if (taken == SpeechTestTally::Taken::OtherMode) {
        // isHidden() reads the label's own flag, so this also works while the page is off screen.
        // The check limits the switch to the first status of another mode.
        if (ui->labelSpeechStateErr->isHidden())
            updateDeviceState();
        return;
    }
    if (!ui->labelSpeechStateErr->isHidden())
        updateDeviceState();
    updateSpeechResult(taken == SpeechTestTally::Taken::Word);
}

void NSpeechTest::updateDeviceState()
{
    // A lost link outranks the mode: unconnected, even mode 2 shows the connection message.
    const int mode = m_tally.lastStatus().mode;
    if (!connected || mode < SpeechMode) {
        ui->labelSpeechStateErr->setText(connected ? tr("设备状态不在言语测试模式，请切换")
                                                   : tr("无法获取设备状态，请检查设备连接"));
        ui->labelSpeechStateErr->show();
        ui->frameSpeechState->hide();
    } else {
        ui->frameSpeechState->show();
        ui->labelSpeechStateErr->hide();
    }
}

void NSpeechTest::updateSpeechResult(bool wordCounted)
{
    // The level follows every status that gets this far, even when no word was counted.
    ui->labelSpeechDB->setText(QString::number(m_tally.lastStatus().levelDb));
    if (!wordCounted)
        return;
    if (m_tally.lastStatus().action == WordPassed)
        ui->labelPassNum->setText(m_tally.passText());
    else
        ui->labelFailNum->setText(m_tally.failText());
    updateStatistics();
}

void NSpeechTest::updateStatistics()
{
    // QProgressBar ignores a value outside its range, so the range has to be set before this call.
    ui->progressBarCompletionRate->setValue(m_tally.done());
    ui->labelCompletionNum->setText(m_tally.completionText());
    ui->labelCorrectRate->setText(m_tally.rateText());
}
