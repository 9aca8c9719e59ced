/*
 * Mirrors the progress of one upload task on four channel lines and passes the operator's wishes
 * on as signals. applyUploadCfg() first decides which lines take part; after that startLine(),
 * failLine() and succeedLine() move each line between its states. They share the lines array,
 * whose failed flags drive the retry button and whose done flags decide when the row is finished.
 * A retry only clears the failure and sends a signal; the line moves again when it is next told to
 * start.
 */
#include "nControls/NItemUploadTask.h"

#include "ui_NItemUploadTask.h"

#include "common/GlobalHelpers.h"

#include <QMovie>
#include <QTimer>

namespace {

// States as the upload queue numbers them.
enum QueueState { Unused, Waiting, Uploading, Failed, Done };

// The height with all four lines shown; applyUploadCfg() takes off one lineHeight for each hidden
// line.
constexpr int designedHeight = 143;
constexpr int lineHeight = 20;
constexpr int retryDelayMs = 500;

} // namespace

NItemUploadTask::NItemUploadTask(const SubjectInfo &s, const TestInfo &t, QWidget *parent)
    : QFrame(parent), ui(new Ui::NItemUploadTask), subject(s), test(t)
{
    ui->setupUi(this);
    // The array is indexed by Line, so each entry must sit at its own constant. The last member
    // points at this row's own error string: clearing it through the line also changes what
    // errorText() returns.
    lines[HL7Line] = {ui->frameHL7, ui->labelHL7Info, ui->labelHL7State, ui->labelHL7Waiting,
                      nullptr, false, false, &hl7Error};
    lines[MainFileLine] = {ui->frameFile, ui->labelFileInfo, ui->labelFileState,
                           ui->labelFileWaiting, nullptr, false, false, &mainFileError};
    lines[AdditionalFileLine] = {ui->frameAdditionFile, ui->labelAdditionFileInfo,
                                 ui->labelAdditionFileState, ui->labelAdditionFileWaiting,
                                 nullptr, false, false, &additionalFileError};
    lines[DBLine] = {ui->frameDB, ui->labelDBInfo, ui->labelDBState, ui->labelDBWaiting,
                     nullptr, false, false, &dbError};
    // The icons keep their place while hidden, so the line texts stay put.
    for (ChannelLine &l : lines) {
        for (QLabel *icon : {l.state, l.waiting}) {
            QSizePolicy policy = icon->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            icon->setSizePolicy(policy);
            icon->hide();
        }
    }
    // Failure texts come from drivers and servers, names from the data: shown
    // as they are, never laid out as rich text (a named picture would load).
    showAsTyped({ui->labelTestNumber, ui->labelFileInfo, ui->labelAdditionFileInfo, ui->labelErr});
    ui->labelTestNumber->setText(tr("测试编号") + QStringLiteral(":") + test.testNumber);
    ui->btnRemove->hide(); // a task still processing is cancelled, not removed
    updateRetryButton();
    setReportKind();
}

NItemUploadTask::~NItemUploadTask()
{
    // The animations are created without a parent, so the row has to release those still running.
    for (ChannelLine &l : lines)
        if (l.movie)
            l.movie->deleteLater();
    delete ui;
}

void NItemUploadTask::setReportKind()
{
    QString icon, tip;
    if (test.testDevCategroy == 'C') {
        icon = QStringLiteral("OAEReport");
        tip = tr("耳声发射报告");
    } else if (test.testDevCategroy == 'A' && test.subType == 0) {
        icon = QStringLiteral("pureToneReport");
        tip = tr("纯音听力报告");
    } else if (test.testDevCategroy == 'A' && test.subType == 1) {
        icon = QStringLiteral("ONIDReport");
        tip = tr("职业性噪声聋报告");
    } else {
        // An unknown kind keeps the icon and tool tip of the form.
        return;
    }
    setStyleProperty(ui->labelReportType, "Icon", icon);
    ui->labelReportType->setToolTip(tip);
}

void NItemUploadTask::applyUploadCfg(const ReportUploadCfg *settings, const QString &main,
                                     const QString &additional)
{
    // Only the pointer is kept: settings must not be null and must outlive the row's use of it.
    cfg = settings;
    mainPath = main;
    additionalPath = additional;
    int shown = 0;
    const auto use = [&](int line, bool used) {
        // An unused line counts as done, otherwise isAllDone() could never become true. The
        // isXDone() getters therefore also answer true for channels that are not used.
        lines[line].done = !used;
        lines[line].frame->setVisible(used);
        shown += used ? 1 : 0;
    };
    use(DBLine, cfg->DBUpload);
    ui->labelDBInfo->setText(tr("数据库"));
    use(HL7Line, cfg->HL7Upload);
    ui->labelHL7Info->setText(QStringLiteral("HL7"));
    use(MainFileLine, cfg->FileUpload);
    use(AdditionalFileLine, cfg->hasAdditionalFile());
    const QString prefix = cfg->isFtp() ? QStringLiteral("FTP :") : QStringLiteral("Local :");
    ui->labelFileInfo->setText(prefix + mainPath);
    ui->labelAdditionFileInfo->setText(prefix + additionalPath);
    // With only HL7 and the database in use, shown is 2 and the height 143 - 20 * 2 = 103.
    setFixedHeight(designedHeight - lineHeight * (4 - shown));
}

void NItemUploadTask::showLineState(int line, int state, const QString &error)
{
    // A line number outside the array is ignored. The states Unused and Waiting fall to the
    // default and leave the line as it is.
    if (line < 0 || line > DBLine)
        return;
    switch (state) {
    case Uploading:
        startLine(line);
        break;
    case Failed:
        failLine(line, error);
        break;
    case Done:
        succeedLine(line);
        break;
    default:
        break;
    }
}

void NItemUploadTask::startLine(int line)
{
    ChannelLine &l = lines[line];
    l.state->hide();
    l.failed = false;
    updateRetryButton();
    // A line started again while still running reuses its animation; one that ended has none and
    // gets a new one.
    if (!l.movie)
        l.movie = new QMovie(QStringLiteral(":/loading_16White.gif"));
    l.waiting->setMovie(l.movie);
    l.waiting->show();
    l.error->clear();
    updateErrorText();
    l.movie->start();
}

void NItemUploadTask::failLine(int line, const QString &err)
{
    ChannelLine &l = lines[line];
    stopMovie(l);
    l.waiting->hide();
    l.state->show();
    setStyleProperty(l.state, "Icon", QStringLiteral("no"));
    *l.error = err;
    updateErrorText();
    l.failed = true;
    updateRetryButton();
}

void NItemUploadTask::succeedLine(int line)
{
    ChannelLine &l = lines[line];
    // Set before isAllDone() is asked below, so the last line to succeed finishes the row.
    l.done = true;
    l.failed = false;
    l.waiting->hide();
    l.state->show();
    setStyleProperty(l.state, "Icon", QStringLiteral("yes"));
    l.error->clear();
    updateErrorText();
    stopMovie(l);
    updateRetryButton();
    if (isAllDone())
        finishRow();
}

// A line that ended lets its animation go: a finished list of hundreds of
// rows would otherwise keep every decoded animation.
void NItemUploadTask::stopMovie(ChannelLine &l)
{
    if (!l.movie)
        return;
    l.movie->stop();
    // The label lets go of the animation before it is deleted, and the null pointer makes the next
    // startLine() create another.
    l.waiting->setMovie(nullptr);
    l.movie->deleteLater();
    l.movie = nullptr;
}

bool NItemUploadTask::isAllDone() const
{
    for (const ChannelLine &l : lines)
        if (!l.done)
            return false;
    return true;
}

void NItemUploadTask::updateRetryButton()
{
    bool anyFailed = false;
    for (const ChannelLine &l : lines)
        anyFailed = anyFailed || l.failed;
    ui->btnRetry->setVisible(anyFailed);
}

QString NItemUploadTask::errorText() const
{
    QStringList texts;
    // The order is fixed, whatever failed first: HL7, main file, additional file, database. Empty
    // texts leave no stray comma.
    for (const QString *e : {&hl7Error, &mainFileError, &additionalFileError, &dbError})
        if (!e->isEmpty())
            texts << *e;
    return texts.join(QLatin1Char(','));
}

void NItemUploadTask::updateErrorText()
{
    ui->labelErr->setText(errorText());
    ui->labelErr->setToolTip(plainToolTip(errorText()));
}

// Reached once no line is left to do: cancelling gives way to removing.
void NItemUploadTask::finishRow()
{
    for (ChannelLine &l : lines)
        l.failed = false;
    ui->btnRetry->hide();
    ui->btnCancel->hide();
    ui->btnRemove->show();
}

void NItemUploadTask::retryFailed()
{
    // isHidden() asks whether the button itself was hidden, not whether it is on screen, so
    // retry-all also works while the page is not shown.
    if (!ui->btnRetry->isHidden())
        on_btnRetry_clicked();
}

// Each failed line is asked again after a short pause, so the operator sees
// its failure text go before the line starts. The two file lines are one
// request: the queue sends whichever of the two files still needs to go.
void NItemUploadTask::on_btnRetry_clicked()
{
    bool fileAsked = false;
    for (int line : {HL7Line, MainFileLine, AdditionalFileLine, DBLine}) {
        ChannelLine &l = lines[line];
        if (!l.failed)
            continue;
        // Cleared at once rather than after the pause: the button goes with the last failed line,
        // and a second call during the pause finds nothing to ask again. The failure icon stays
        // until startLine() hides it.
        l.failed = false;
        updateRetryButton();
        l.error->clear();
        updateErrorText();
        if (line == HL7Line) {
            // With this as context the timer is dropped if the row is deleted during the pause.
            QTimer::singleShot(retryDelayMs, this, &NItemUploadTask::onRetryHL7);
        } else if (line == DBLine) {
            QTimer::singleShot(retryDelayMs, this, &NItemUploadTask::onRetryDB);
        } else if (!fileAsked) {
            // If both files failed, the main line sends the request and the additional line only
            // has its failure cleared.
            fileAsked = true;
            QTimer::singleShot(retryDelayMs, this, &NItemUploadTask::onRetryFile);
        }
    }
}

void NItemUploadTask::onRetryHL7()
{
    emit signal_itemRetryHL7(this);
}

void NItemUploadTask::onRetryFile()
{
    emit signal_itemRetryFile(this);
}

void NItemUploadTask::onRetryDB()
{
    emit signal_itemRetryDB(this);
}

void NItemUploadTask::on_btnCancel_clicked()
{
    emit signal_itemCancel(this);
}

void NItemUploadTask::on_btnRemove_clicked()
{
    emit signal_itemRemove(this);
}

void NItemUploadTask::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    setStyleProperty(ui->frameSummary, "Item", QStringLiteral("selected"));
}

void NItemUploadTask::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    setStyleProperty(ui->frameSummary, "Item", QStringLiteral("normal"));
}
