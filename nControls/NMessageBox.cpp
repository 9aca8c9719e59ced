#include "nControls/NMessageBox.h"
#include "ui_NMessageBox.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/SettingsFiles.h"
#include "nControls/MessageText.h"

#include <QApplication>
#include <QFileDialog>

namespace {

struct TypePage {
    QFrame *page;
    QSize size;
    QLabel *textLabel; // receives the text; null where the text is not used
    bool growsWithText; // the label takes every pixel the page grows by
    QPushButton *defaultButton; // what Return presses
};

// The maker's contact data on the about page, all of it here. These are
// placeholders that can belong to nobody (reserved example domains, numbers
// of zeros, an example address); an installation puts its maker's own here.
// English readers get the international number for sales and after-sales.
struct ContactData {
    const char *language;
    const char *salesCall;
    const char *afterSalesCall;
    const char *webSite;
};
const ContactData makerContacts[] = {
    {"zh", "000-0000-0000", "000-0000-0001", "https://www.example.com/"},
    {"en", "+00 000 0000 0000", "+00 000 0000 0000", "https://www.example.org/"},
};
const char *const makerAddress = QT_TRANSLATE_NOOP("NMessageBox", "示例省示例市示例路 0 号（示例地址）");

const ContactData &makerContact(const QString &language)
{
    for (const ContactData &contact : makerContacts)
        if (language == QLatin1String(contact.language))
            return contact;
    return makerContacts[0];
}

} // namespace

NMessageBox::NMessageBox(QWidget *dialog, int type, const QString &text)
    : QFrame(dialog), ui(new Ui::NMessageBox), dialog(dialog)
{
    ui->setupUi(this);
    showPage(type, text);
}

NMessageBox::~NMessageBox()
{
    disconnect(focusFollow);
    delete ui;
}

// The filled blue look marks the button Return presses; the page's other
// styled buttons are outlined, whatever the form gave them.
void NMessageBox::showDefaultLook(QFrame *page, QPushButton *defaultButton)
{
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        const QString look = button->property("Btn").toString();
        if (look != QLatin1String("blue") && look != QLatin1String("whiteBlack"))
            continue;
        const QLatin1String wanted(button == defaultButton ? "blue" : "whiteBlack");
        if (look != wanted)
            setStyleProperty(button, "Btn", wanted);
    }
}

// Return presses the button under the keys (Tab makes it the default), or
// from a field the page's default button: the filled look goes with it.
void NMessageBox::followReturnButton(QWidget *now)
{
    if (!shownPage || !now || !shownPage->isAncestorOf(now))
        return;
    auto *button = qobject_cast<QPushButton *>(now);
    showDefaultLook(shownPage, button && button->autoDefault() ? button : pageDefault);
}

void NMessageBox::showPage(int type, const QString &text)
{
    const QList<QFrame *> pages = {ui->frameTestBack,    ui->frameTestSave, ui->frameAbout,
                                   ui->frameWarning,     ui->frameQuestion, ui->frameErrMsg,
                                   ui->frameBatchExport, ui->frameSyncTime, ui->frameSaveTest};
    for (QFrame *page : pages)
        page->hide();

    // Every question the station asks (a deletion, leaving an unsaved test,
    // overwriting a diagnosis) discards data: Return keeps it.
    const TypePage typePages[] = {
        {ui->frameTestBack, QSize(500, 280), ui->labelTestBack, false, ui->btnTestBack_cancel},
        {ui->frameTestSave, QSize(500, 280), ui->labelTestSave, false, ui->btnTestSave_save},
        {ui->frameAbout, QSize(380, 360), nullptr, false, ui->btnAbout_cancel},
        {ui->frameWarning, QSize(500, 280), ui->labelWarning, true, ui->btnWarning_ok},
        {ui->frameQuestion, QSize(500, 200), ui->labelQuestion, true, ui->btnQuestion_cancel},
        {ui->frameWarning, QSize(500, 280), ui->labelWarning, true, ui->btnWarning_ok},
        {ui->frameErrMsg, QSize(500, 280), ui->labelErrMsg, true, ui->btnErrMsg_Ok},
        {ui->frameBatchExport, QSize(450, 220), nullptr, false, ui->btnBatchExport_ok},
        {ui->frameSyncTime, QSize(450, 230), nullptr, false, ui->btnSyncTime_modify},
        {ui->frameSaveTest, QSize(500, 260), ui->labelSaveTest, false, ui->btnSaveTest_save},
    };
    if (type < TestBack || type > SaveTest) {
        resize(-1, -1);
        return;
    }
    const TypePage &shown = typePages[type];
    shownPage = shown.page;
    baseSize = shown.size;
    shown.page->move(0, 0);
    shown.page->resize(shown.size);
    shown.page->show();
    resize(shown.size);
    // The dialog gives the first keys to the page's first field, or to this
    // button where the page has none.
    pageDefault = shown.defaultButton;
    pageDefault->setDefault(true);
    showDefaultLook(shown.page, pageDefault);
    focusFollow = connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { followReturnButton(now); });
    if (shown.textLabel) {
        setMessageText(shown.textLabel, text);
        if (shown.growsWithText) {
            textLabel = shown.textLabel;
            message = text;
            aroundText = shown.size - textLabel->contentsRect().size();
        }
    }

    const auto toAccept = [this](QPushButton *button) {
        connect(button, SIGNAL(clicked()), dialog, SLOT(accept()));
    };
    const auto toReject = [this](QPushButton *button) {
        connect(button, SIGNAL(clicked()), dialog, SLOT(reject()));
    };
    switch (type) {
    case TestBack:
        connect(ui->btnTestBack_back, &QPushButton::clicked, this, [this] {
            saveChosen = false;
            acceptDialog();
        });
        connect(ui->btnTestBack_save, &QPushButton::clicked, this, [this] {
            saveChosen = true;
            acceptDialog();
        });
        toReject(ui->btnTestBack_cancel);
        break;
    case TestSave:
        toAccept(ui->btnTestSave_save);
        toReject(ui->btnTestSave_cancel);
        break;
    case About:
        fillAboutPage();
        toReject(ui->btnAbout_cancel);
        break;
    case WarningPlain:
    case Warning:
        toAccept(ui->btnWarning_ok);
        break;
    case Question:
        toAccept(ui->btnQuestion_confirm);
        toReject(ui->btnQuestion_cancel);
        break;
    case ErrMsg:
        toAccept(ui->btnErrMsg_Ok);
        break;
    case BatchExport:
        fillBatchExportPage();
        connect(ui->btnBatchExport_ok, &QPushButton::clicked, this, [this] {
            QString folder = ui->editBatchExportPath->text();
            saveLastExport(folder, ui->comboBatchExportType->currentText());
            acceptDialog();
        });
        toReject(ui->btnBatchExport_cancel);
        break;
    case SyncTime:
        fillSyncTimePage(text);
        toAccept(ui->btnSyncTime_modify);
        toReject(ui->btnSyncTime_cancel);
        break;
    case SaveTest:
        toAccept(ui->btnSaveTest_save);
        toReject(ui->btnSaveTest_back);
        break;
    }
}

void NMessageBox::setMessageText(QLabel *label, const QString &text)
{
    // Measure the room the page's layout leaves the label, then lay the text
    // out in it; what does not fit is elided and offered as tool tip.
    label->clear();
    if (QWidget *page = label->parentWidget(); page->layout())
        page->layout()->activate();
    bool elided = false;
    // Messages name subjects and files as typed: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(fitMessageText(text, label->font(), label->contentsRect().size(), &elided));
    label->setToolTip(elided ? plainToolTip(text) : QString());
}

bool NMessageBox::hasHeightForWidth() const
{
    return textLabel != nullptr;
}

int NMessageBox::heightForWidth(int width) const
{
    if (!textLabel)
        return -1;
    const int textHeight =
        messageTextHeight(message, textLabel->font(), width - aroundText.width());
    return qMax(baseSize.height(), textHeight + aroundText.height());
}

void NMessageBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!shownPage || shownPage->size() == size())
        return;
    shownPage->resize(size());
    if (textLabel)
        setMessageText(textLabel, message);
}

void NMessageBox::fillAboutPage()
{
    // The English system name is wider than the page: break it into lines.
    ui->frameAbout->layout()->activate();
    ui->label_5->setText(
        fitMessageText(ui->label_5->text(), ui->label_5->font(),
                       QSize(ui->label_5->contentsRect().width(), QWIDGETSIZE_MAX)));
    const ContactData &contact = makerContact(AppGlobals::language);
    ui->labelSalesCall->setText(QString::fromUtf8(contact.salesCall));
    ui->labelAfterSalesCall->setText(QString::fromUtf8(contact.afterSalesCall));
    ui->labelLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(QString::fromUtf8(contact.webSite), tr("前往")));
    ui->labelLink->setOpenExternalLinks(true);
    ui->labelLink_2->setText(tr(makerAddress));

    ui->labelSystemVersion->setText(AppGlobals::softwareVersion);
    if (AppGlobals::deviceCategory == 'A') {
        ui->labelDevCategroy->setText(tr("听力计模块版本号："));
        ui->labelCurDevVersion->setText(AppGlobals::audiometerModuleVersion);
    } else if (AppGlobals::deviceCategory == 'C') {
        ui->labelDevCategroy->setText(tr("OAE模块版本号："));
        ui->labelCurDevVersion->setText(AppGlobals::oaeModuleVersion);
    }
}

void NMessageBox::fillBatchExportPage()
{
    ui->comboBatchExportType->clear();
    ui->comboBatchExportType->addItems(AppGlobals::exportFilters);
    ui->comboBatchExportType->setCurrentText(AppGlobals::lastExportType);
    showExportFolder();
}

void NMessageBox::showExportFolder()
{
    // The field is narrow: it shows where the folder starts (the drive or
    // the home folder), and the whole folder is offered as tool tip.
    ui->editBatchExportPath->setText(AppGlobals::lastExportDir);
    ui->editBatchExportPath->setCursorPosition(0);
    ui->editBatchExportPath->setToolTip(plainToolTip(AppGlobals::lastExportDir));
}

void NMessageBox::fillSyncTimePage(const QString &deviceTime)
{
    const QDateTime now = QDateTime::currentDateTime();
    ui->labelSyncTime_system->setText(now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    ui->editSyncTime->setDateTime(now);
    ui->labelSyncTime_OAE->setText(deviceTime);
}

void NMessageBox::acceptDialog()
{
    QMetaObject::invokeMethod(dialog, "accept");
}

void NMessageBox::setQuestionButtonTexts(const QString &confirmText, const QString &cancelText)
{
    ui->btnQuestion_confirm->setText(confirmText);
    if (!cancelText.isEmpty())
        ui->btnQuestion_cancel->setText(cancelText);
}

void NMessageBox::setSaveTestDevices(const QStringList &serials, const QStringList &lastUsed)
{
    deviceSerials = serials;
    ui->comboBoxSaveTest->clear();
    for (int i = 0; i < serials.size(); ++i) {
        const QString alias = AppGlobals::devices.value(serials.at(i));
        QString text = alias.isEmpty() ? serials.at(i) : alias;
        if (!lastUsed.value(i).isEmpty())
            text += QStringLiteral("  ") + lastUsed.at(i);
        ui->comboBoxSaveTest->addItem(text);
    }
}

QString NMessageBox::saveTestDeviceSN() const
{
    return deviceSerials.value(ui->comboBoxSaveTest->currentIndex());
}

QDateTime NMessageBox::syncDateTime() const
{
    return ui->editSyncTime->dateTime();
}

bool NMessageBox::isSaveChosen() const
{
    return saveChosen;
}

void NMessageBox::on_btnBatchExport_browse_clicked()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("选择导出目录"), ui->editBatchExportPath->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    QString folder = chosen;
    saveLastExport(folder, AppGlobals::lastExportType);
    showExportFolder();
}
