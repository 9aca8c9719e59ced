#include "NUsingHelpPage.h"
#include "ui_NUsingHelpPage.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"

#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>

namespace {

enum Section { ManualSection = 0, ReferenceSection = 1 };
const int cachedTextRole = Qt::UserRole + 1;

// Tool tips for titles wider than their column leaves room for, by depth
// below the top-level item.
int toolTipWidthAt(int depth)
{
    return depth <= 1 ? 138 : depth == 2 ? 118 : 98;
}

QTreeWidgetItem *sectionOf(QTreeWidgetItem *item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

QString referenceResource(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral(":/PTARef_%1.txt").arg(AppGlobals::language);
    case 1:
        return QStringLiteral(":/NBNRef_%1.txt").arg(AppGlobals::language);
    case 2:
        return QStringLiteral(":/ONIDRef_zh.txt");
    default:
        return QString();
    }
}

} // namespace

NUsingHelpPage::NUsingHelpPage(QWidget *parent) : QFrame(parent), ui(new Ui::NUsingHelpPage)
{
    ui->setupUi(this);
    setStyleProperty(ui->treeIndex->header(), "Header", QStringLiteral("userHelp"));
    ui->treeIndex->clear();
    manualRoot = new QTreeWidgetItem(ui->treeIndex, ManualSection);
    manualRoot->setText(0, tr("使用手册"));
    manualPath = QStringLiteral(":/UserManual_%1_%2.pdf")
                     .arg(QChar::fromLatin1(AppGlobals::deviceCategory), AppGlobals::language);
    ui->scrollArea->hide();
    ui->frameRef->hide();
}

NUsingHelpPage::~NUsingHelpPage()
{
    qDeleteAll(pageLabels);
    delete ui;
}

bool NUsingHelpPage::exportManualTo(const QString &filePath) const
{
    return QFile::copy(manualPath, filePath);
}

void NUsingHelpPage::on_btnExport_clicked()
{
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QStringLiteral("/Tonvela_UserManual");
    const QString name =
        QFileDialog::getSaveFileName(this, tr("导出使用手册"), proposed, tr("PDF (*.pdf)"));
    if (!name.isEmpty())
        exportManualTo(name);
}

void NUsingHelpPage::on_treeIndex_currentItemChanged(QTreeWidgetItem *current,
                                                     QTreeWidgetItem *previous)
{
    QTreeWidgetItem *now = sectionOf(current);
    QTreeWidgetItem *before = sectionOf(previous);
    if (!now && !before)
        return;
    if (now != before) {
        if (before == refRoot && refRoot)
            ui->frameRef->hide();
        else if (before == manualRoot) {
            ui->btnExport->hide();
            ui->scrollArea->hide();
        }
        if (now == refRoot && refRoot) {
            ui->btnExport->hide();
            ui->frameRef->show();
        } else if (now == manualRoot) {
            ui->btnExport->show();
            ui->scrollArea->show();
        } else {
            return;
        }
    }
    if (!current || !current->parent())
        return;
    if (now == manualRoot) {
        const int page = current->type();
        if (page >= 0 && page < pageLabels.size())
            ui->scrollArea->verticalScrollBar()->setValue(pageLabels[page]->y());
    } else if (now == refRoot) {
        showReference(current);
    }
}

void NUsingHelpPage::showReference(QTreeWidgetItem *item)
{
    ui->labelRefTitle->setText(item->text(0));
    const QVariant cached = item->data(0, cachedTextRole);
    if (cached.isValid()) {
        ui->editRefContant->setHtml(cached.toString());
        return;
    }
    QFile file(referenceResource(item->type()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    ui->editRefContant->setHtml(text);
    item->setData(0, cachedTextRole, text);
}

bool NUsingHelpPage::eventFilter(QObject *watched, QEvent *event)
{
    return QFrame::eventFilter(watched, event);
}

void NUsingHelpPage::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

void NUsingHelpPage::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (!manualTried && ui->widgetPDF->width() != ui->frameContant->width()) {
        ui->widgetPDF->setFixedWidth(ui->frameContant->width());
        loadManual();
    }
    // A window restored from being minimised is shown again: the reference
    // section is built only once.
    if (!refRoot)
        buildReferenceSection();
}

void NUsingHelpPage::loadManual()
{
    manualTried = true;
    QFile file(manualPath);
    if (!file.open(QIODevice::ReadOnly) || !manual.load(file.readAll()))
        return;
    addBookmarks(manual.bookmarks(), manualRoot, 1);
    addPages();
}

void NUsingHelpPage::addBookmarks(const QList<ManualDocument::Bookmark> &marks,
                                  QTreeWidgetItem *parent, int depth)
{
    const QFontMetrics metrics(font());
    for (const ManualDocument::Bookmark &mark : marks) {
        auto *item = new QTreeWidgetItem(parent, mark.page);
        item->setText(0, mark.title);
        if (metrics.horizontalAdvance(mark.title) > toolTipWidthAt(depth))
            item->setToolTip(0, mark.title);
        addBookmarks(mark.children, item, depth + 1);
    }
}

void NUsingHelpPage::addPages()
{
    const int width = ui->frameContant->width();
    int height = 0;
    ui->widgetPDF->setFixedHeight(0);
    for (int i = 0; i < manual.pageCount(); ++i) {
        const QImage image = manual.renderPage(i, width);
        auto *label = new QLabel(ui->widgetPDF);
        label->setStyleSheet(QStringLiteral(
            "border:0px solid #EEF1F6;border-top-width:1px;border-bottom-width:1px;"));
        label->setPixmap(QPixmap::fromImage(image));
        label->setGeometry(0, height, image.width(), image.height());
        height += image.height();
        ui->widgetPDF->setFixedHeight(height);
        pageLabels.append(label);
        label->show();
    }
}

void NUsingHelpPage::buildReferenceSection()
{
    if (AppGlobals::deviceCategory != 'A')
        return;
    refRoot = new QTreeWidgetItem(ui->treeIndex, ReferenceSection);
    refRoot->setText(0, tr("参考标准"));
    auto addEntry = [this](const QString &text, int type) {
        auto *item = new QTreeWidgetItem(refRoot, type);
        item->setText(0, text);
    };
    addEntry(tr("PTA计算及评级"), 0);
    addEntry(tr("掩蔽提醒"), 1);
    if (AppGlobals::language == QLatin1String("zh"))
        addEntry(tr("职业性噪声聋诊断"), 2);
}
