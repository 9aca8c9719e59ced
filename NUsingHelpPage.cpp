/*
 * Shows the manual as page images stacked in a scroll area beside an index tree of its bookmarks,
 * and for device category 'A' adds a section of reference texts. The constructor makes only the
 * manual's root item; rendering waits for a show event, when the frame's width is known. Item
 * types carry data: a bookmark's type is its page number, a reference entry's type selects its
 * text. On a selection, the root above the item decides which pane is visible and how the type is
 * read.
 */
#include "NUsingHelpPage.h"
#include "ui_NUsingHelpPage.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/WholeFile.h"

#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyledItemDelegate>

namespace {

// Types of the two root items. Child items reuse the same small numbers for pages and texts, so a
// section is recognised by comparing root pointers, not types.
enum Section { ManualSection = 0, ReferenceSection = 1 };
// Role under which showReference keeps an entry's text once it has been read.
const int cachedTextRole = Qt::UserRole + 1;

// Rows of the index as high as their titles need when wrapped to the room
// left of their indentation: a tree view measures rows without their width.
class WrappingIndexDelegate : public QStyledItemDelegate {
public:
    explicit WrappingIndexDelegate(QTreeView *tree) : QStyledItemDelegate(tree), tree(tree) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Counts the indentation steps before the title: in a decorated tree an item directly
        // under a root gets 1 + 1 = 2.
        int depth = tree->rootIsDecorated() ? 1 : 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        // Room for a scroll bar is always kept: the bar appears only once the
        // rows are measured.
        const int room = tree->contentsRect().width() -
                         tree->verticalScrollBar()->sizeHint().width() -
                         depth * tree->indentation();
        QStyleOptionViewItem wrapped(option);
        // Wrapping follows the width of this rectangle; qMax keeps it at least 1 when the
        // indentation uses up a narrow index.
        wrapped.rect = QRect(0, 0, qMax(1, room), 1);
        wrapped.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(wrapped, index);
    }

private:
    QTreeView *tree;
};

// Climbs to the top-level item, which is the item itself for a root. Null gives null, as when the
// tree has no current item.
QTreeWidgetItem *sectionOf(QTreeWidgetItem *item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

// The numbers are the item types given in buildReferenceSection and must stay in step with it.
// Type 0 with language "zh" gives ":/PTARef_zh.txt"; an unknown type gives an empty name, which
// showReference then fails to open.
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
    // Long titles (English) wrap inside the index rather than being cut.
    ui->treeIndex->setWordWrap(true);
    ui->treeIndex->setTextElideMode(Qt::ElideNone);
    // A view does not take ownership of its delegate, so the tree is also passed as its parent and
    // deletes it.
    ui->treeIndex->setItemDelegate(new WrappingIndexDelegate(ui->treeIndex));
    ui->treeIndex->clear();
    manualRoot = new QTreeWidgetItem(ui->treeIndex, ManualSection);
    manualRoot->setText(0, tr("使用手册"));
    // Category 'A' and language "zh" give ":/UserManual_A_zh.pdf".
    manualPath = QStringLiteral(":/UserManual_%1_%2.pdf")
                     .arg(QChar::fromLatin1(AppGlobals::deviceCategory), AppGlobals::language);
    ui->scrollArea->hide();
    ui->frameRef->hide();
}

NUsingHelpPage::~NUsingHelpPage()
{
    // Each label leaves its parent widget as it is deleted, so the later destruction of the child
    // widgets does not meet it again.
    qDeleteAll(pageLabels);
    delete ui;
}

bool NUsingHelpPage::exportManualTo(const QString &filePath) const
{
    // The check must come first, because writeManual replaces an existing file.
    return !QFileInfo::exists(filePath) && writeManual(filePath).isEmpty();
}

QString NUsingHelpPage::writeManual(const QString &filePath) const
{
    // Written, not copied: a copy of a resource keeps its read-only mode. The
    // new file gets the user's ordinary mode and replaces an old one whole.
    QFile manualFile(manualPath);
    if (!manualFile.open(QIODevice::ReadOnly))
        return manualFile.errorString();
    QString problem;
    if (!WholeFile::write(filePath, manualFile.readAll(), &problem, WholeFile::Shared))
        return problem;
    return QString();
}

QString NUsingHelpPage::exportStartFolder()
{
    // The folder of the last export, else the user's documents, else home.
    for (const QString &folder :
         {AppGlobals::lastExportDir,
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        // A remembered folder that has since been removed fails isDir, and the next candidate is
        // tried.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void NUsingHelpPage::on_btnExport_clicked()
{
    const QString proposed =
        QDir(exportStartFolder()).filePath(QStringLiteral("Tonvela_UserManual.pdf"));
    const QString name =
        QFileDialog::getSaveFileName(this, tr("导出使用手册"), proposed, tr("PDF (*.pdf)"));
    if (name.isEmpty())
        return;
    // Calls writeManual rather than exportManualTo, which refuses existing files: the save dialog
    // has already asked about overwriting.
    const QString error = writeManual(name);
    NDialog dialog;
    auto *box = error.isEmpty()
                    ? new NMessageBox(&dialog, NMessageBox::WarningPlain,
                                      tr("使用手册已导出到 %1。").arg(QDir::toNativeSeparators(name)))
                    : new NMessageBox(&dialog, NMessageBox::ErrMsg,
                                      tr("无法导出使用手册到 %1：%2")
                                          .arg(QDir::toNativeSeparators(name), error));
    dialog.setContent(box, tr("导出使用手册"), false, false);
    dialog.exec();
}

// Works in two steps: a change of section swaps the visible panes, then a child item scrolls the
// manual or loads its reference text. The name follows Qt's on_object_signal pattern for automatic
// connection, so renaming the slot or the tree would break the link without a compile error.
void NUsingHelpPage::on_treeIndex_currentItemChanged(QTreeWidgetItem *current,
                                                     QTreeWidgetItem *previous)
{
    QTreeWidgetItem *now = sectionOf(current);
    QTreeWidgetItem *before = sectionOf(previous);
    if (!now && !before)
        return;
    if (now != before) {
        // refRoot stays null for other device categories; testing it keeps a null section from
        // passing for the reference section.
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
    // A root item only brings up its pane; it has no page or text of its own.
    if (!current || !current->parent())
        return;
    if (now == manualRoot) {
        const int page = current->type();
        // Guards against a bookmark whose page number has no label. The label's y is the summed
        // height of the pages before it.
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
    // An empty text still counts as cached, since a QVariant holding an empty string is valid.
    if (cached.isValid()) {
        ui->editRefContant->setHtml(cached.toString());
        return;
    }
    QFile file(referenceResource(item->type()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // The text ends at its first zero byte, if there is one; whatever follows is dropped before
    // decoding.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = QString::fromUtf8(bytes);
    ui->editRefContant->setHtml(text);
    // Reached only after a successful read, so an entry that failed to open is tried again when
    // next selected.
    item->setData(0, cachedTextRole, text);
}

bool NUsingHelpPage::eventFilter(QObject *watched, QEvent *event)
{
    return QFrame::eventFilter(watched, event);
}

void NUsingHelpPage::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The rows' heights follow the index's width.
    ui->treeIndex->doItemsLayout();
}

void NUsingHelpPage::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // manualTried limits this to one load, so pages keep the width they were first rendered at
    // even if the window is resized later.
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
    // Set before the attempt, so a manual that fails to load is not tried again at each show; its
    // root then stays without children.
    manualTried = true;
    QFile file(manualPath);
    if (!file.open(QIODevice::ReadOnly) || !manual.load(file.readAll()))
        return;
    addBookmarks(manual.bookmarks(), manualRoot);
    addPages();
}

// Recurses with the new item as parent, so the index nests as the bookmarks do. The page number
// becomes the item's type, which the selection slot uses as an index into pageLabels.
void NUsingHelpPage::addBookmarks(const QList<ManualDocument::Bookmark> &marks,
                                  QTreeWidgetItem *parent)
{
    for (const ManualDocument::Bookmark &mark : marks) {
        auto *item = new QTreeWidgetItem(parent, mark.page);
        item->setText(0, mark.title);
        item->setToolTip(0, plainToolTip(mark.title));
        addBookmarks(mark.children, item);
    }
}

// Stacks the pages by running height: images 1000 and 1200 high are placed at y 0 and 1000, and
// the widget ends 2200 high.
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
        // One label is appended for every page, in order, so pageLabels[i] is page i.
        pageLabels.append(label);
        // A child added to a parent that is already visible stays hidden until shown.
        label->show();
    }
}

void NUsingHelpPage::buildReferenceSection()
{
    // Leaves refRoot null, so showEvent calls this again at later shows, to the same effect.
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
    // The text of type 2 has a single, Chinese resource, so it is listed for that language only.
    if (AppGlobals::language == QLatin1String("zh"))
        addEntry(tr("职业性噪声聋诊断"), 2);
}
