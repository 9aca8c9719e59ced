/*
 * Looks for an installed program through the Windows registry and lists what its folder offers for
 * import. The constructor runs the search once; browsing later feeds another folder into the same
 * showFolder, which rebuilds the tree from scratch. Rows for files carry a check box, while
 * messages and the registration row do not.
 */
#include "settings/NAudrovaImport.h"
#include "ui_NAudrovaImport.h"

#include "settings/WindowsRegistry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// The default value of this key is read as the program's full path.
const QString appPathsKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AUDROVA.exe");
const QString softwareKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\");
const QString tonvelaKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Tonvela\\Audrova");
const QString kestruneKey =
    QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Kestrune\\Audrova for ZR774");

// A file of the folder: the folder text, the separator of this system and
// the name, whatever separators the folder text itself uses.
QString inFolder(const QString &folder, const QString &name)
{
    return folder + QDir::separator() + name;
}

} // namespace

// A null registry selects the system's own; passing one lets the search run on other data.
NAudrovaImport::NAudrovaImport(QWidget *parent, const WindowsRegistry *registry)
    : QFrame(parent), ui(new Ui::NAudrovaImport),
      registry(registry ? *registry : WindowsRegistry::system())
{
    ui->setupUi(this);
    // Removes any rows the form itself brings along, since the search may return without touching
    // the tree.
    ui->treeWidget->clear();
    findInstallation();
}

NAudrovaImport::~NAudrovaImport()
{
    delete ui;
}

// If neither maker's key exists, the method returns before showFolder, so the tree stays empty
// even when a program path was found. If both exist, the first one tested wins.
void NAudrovaImport::findInstallation()
{
    // The App Paths entry holds the full path of the program; its folder is
    // the text before the last backslash.
    const QString program = registry.defaultValue(appPathsKey);
    // For C:\Apps\Tool\tool.exe the folder becomes C:\Apps\Tool. A text without a backslash is
    // used whole, and an empty one makes showFolder stop after clearing the tree.
    const int lastBackslash = program.lastIndexOf(QLatin1Char('\\'));
    const QString folder = lastBackslash < 0 ? program : program.left(lastBackslash);

    const QStringList makers = registry.subkeyNames(softwareKey);
    QString programKey;
    if (makers.contains(QStringLiteral("Tonvela")))
        programKey = tonvelaKey;
    else if (makers.contains(QStringLiteral("Kestrune")))
        programKey = kestruneKey;
    else
        return;

    const QString installation = registry.value(programKey, QStringLiteral("Installation"));
    const QString version = registry.value(programKey, QStringLiteral("Version"));
    // Has to come before the registration row is added, because showFolder clears the tree.
    showFolder(folder);
    if (!installation.isEmpty() && installation != QLatin1String("None")) {
        auto *row = new QTreeWidgetItem(QStringList(QStringLiteral("%1:%2  %3：%4")
                                                        .arg(tr("注册日期"), installation,
                                                             tr("版本号"), version)));
        // Index 0 puts the registration row above the rows showFolder has just added, and the tree
        // takes ownership of it.
        ui->treeWidget->insertTopLevelItem(0, row);
        row->setExpanded(true);
    }
}

// The path is written to the field before the folder is checked, so a missing folder can still be
// read there beside the message.
void NAudrovaImport::showFolder(const QString &folder)
{
    ui->treeWidget->clear();
    if (folder.isEmpty())
        return;
    ui->lineEdit->setText(folder);
    if (!QFileInfo(folder).isDir()) {
        addTopRow(tr("目录不存在"), false);
        return;
    }
    addConfigFile(folder);
    addDatabaseRow(folder);
}

// config.ini takes precedence: CONFIG.DAT is listed only when the former is not a file, so at most
// one configuration row appears.
void NAudrovaImport::addConfigFile(const QString &folder)
{
    const QString ini = inFolder(folder, QStringLiteral("config.ini"));
    const QString dat = inFolder(folder, QStringLiteral("CONFIG.DAT"));
    if (QFileInfo(ini).isFile())
        addConfigRow(ini);
    else if (QFileInfo(dat).isFile())
        addConfigRow(dat);
    else
        addTopRow(tr("配置文件不存在"), false);
}

void NAudrovaImport::addConfigRow(const QString &path)
{
    addTopRow(QStringLiteral("%1:%2").arg(tr("配置文件"), path), true);
}

void NAudrovaImport::addDatabaseRow(const QString &folder)
{
    addTopRow(QStringLiteral("%1:%2").arg(tr("数据库文件"),
                                          inFolder(folder, QStringLiteral("DataBase.db"))),
              true);
}

// Creating the item with the tree as parent appends it and gives the tree ownership, so callers
// must not delete the returned pointer.
QTreeWidgetItem *NAudrovaImport::addTopRow(const QString &text, bool checkable)
{
    auto *row = new QTreeWidgetItem(ui->treeWidget, QStringList(text));
    if (checkable) {
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // The check box shows up only once a check state is set, so message rows that skip this
        // have none.
        row->setCheckState(0, Qt::Unchecked);
    }
    row->setExpanded(true);
    return row;
}

// The chooser starts at the path in the field. A registration row found at start disappears here,
// as only findInstallation adds it.
void NAudrovaImport::on_btnBrowse_clicked()
{
    // A cancelled chooser gives an empty text: the tree empties and the
    // path field keeps its text.
    showFolder(QFileDialog::getExistingDirectory(this, tr("选择“Audrova”目录"),
                                                 ui->lineEdit->text(),
                                                 QFileDialog::ShowDirsOnly));
}

void NAudrovaImport::on_btnImport_clicked()
{
    // Importing from the earlier program is not offered; the button is
    // there and does nothing.
}
