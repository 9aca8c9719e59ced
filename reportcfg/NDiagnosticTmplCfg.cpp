/*
 * Manages the diagnosis templates in a tree whose positions are also their database keys: the
 * top-level index is the kind and the child index is the Seq. The button slots run a dialog and
 * pass its result to addTemplate, editTemplate or deleteCurrentTemplate. These change the table
 * first and touch the tree and the shared AppGlobals caches only when that succeeded, so a failed
 * statement leaves the page as it was. The main window is then told to reload when the set of
 * templates or a title changed.
 */
#include "reportcfg/NDiagnosticTmplCfg.h"

#include "ui_NDiagnosticTmplCfg.h"

#include "NMainDialog.h"
#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "common/TextLayout.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "reportcfg/DiagnosticTemplates.h"
#include "reportcfg/NEditDiagnosticTmpl.h"
#include "reports/NReportInfoBase.h"
#include "storage/LocalDatabase.h"
#include "storage/SqlHelpers.h"

#include <QTreeWidgetItem>

namespace {

// A title, however it was stored, stands on one line of the tree.
QTreeWidgetItem *titleItem(const QString &title)
{
    // The item's text is for display only and may be shorter than the title; code that needs the
    // real one asks storedTitle.
    return new QTreeWidgetItem(QStringList(oneLineText(title, MaxLineChars)));
}

void addChildren(QTreeWidgetItem *branch, const QStringList &titles)
{
    for (const QString &title : titles)
        branch->addChild(titleItem(title));
}

} // namespace

NDiagnosticTmplCfg::NDiagnosticTmplCfg(QWidget *parent)
    : QFrame(parent), ui(new Ui::NDiagnosticTmplCfg)
{
    ui->setupUi(this);
    // A template stored before its editor held it to a diagnosis's bound
    // shows as far as the bound holds it.
    for (BoundedTextEdit *box : {ui->editContant, ui->editRemark})
        box->setPlainLimit(NReportInfoBase::DiagnosisChars, NReportInfoBase::DiagnosisLines);
    // Children are added in list order, because a child's index is later used as the Seq of its
    // row.
    addChildren(ui->treeTemplate->topLevelItem(0), AppGlobals::pureToneTmplTitles);
    updateOnidBranch();
    ui->treeTemplate->expandAll();
    // No template is selected yet; the selection slot enables both buttons once one is.
    ui->btnEdit->setEnabled(false);
    ui->btnDel->setEnabled(false);
}

NDiagnosticTmplCfg::~NDiagnosticTmplCfg()
{
    delete ui;
}

// Writes the table row only. The caller picks a seq that continues the branch without a gap and
// updates the tree and the caches itself, as addTemplate does.
bool NDiagnosticTmplCfg::insertTemplate(int subType, int seq, const QString &title,
                                        const QString &content, const QString &remark)
{
    const SqlStatement s = DiagnosticTemplates::insertStatement(AppGlobals::deviceCategory, subType,
                                                                seq, title, content, remark);
    return execSql(mainConnectionName(), s.text, s.values);
}

// Returns true when no single template is current, that is on a branch or with nothing selected;
// index is then -1. For the third template of the second branch it returns false with branch 1 and
// index 2, which serve directly as subType and Seq.
bool NDiagnosticTmplCfg::currentPosition(int &branch, int &index) const
{
    QTreeWidgetItem *item = ui->treeTemplate->currentItem();
    if (!item) {
        branch = 0;
        index = -1;
        return true;
    }
    if (QTreeWidgetItem *parent = item->parent()) {
        branch = ui->treeTemplate->indexOfTopLevelItem(parent);
        index = parent->indexOfChild(item);
        return false;
    }
    branch = ui->treeTemplate->indexOfTopLevelItem(item);
    index = -1;
    return true;
}

// Can be called again whenever onidEnabled may have changed: a branch that already exists is kept
// with its items, and one that is no longer offered is removed.
void NDiagnosticTmplCfg::updateOnidBranch()
{
    QTreeWidget *tree = ui->treeTemplate;
    if (AppGlobals::onidEnabled) {
        if (tree->topLevelItemCount() > 1)
            return;
        auto *branch = new QTreeWidgetItem(QStringList(tr("噪声聋诊断模板")));
        // The branch has to stand at index 1, since that index is used as the kind in the
        // statements and cache keys.
        tree->insertTopLevelItem(1, branch);
        addChildren(branch, AppGlobals::onidTmplTitles);
        branch->setExpanded(true);
    } else if (tree->topLevelItemCount() > 1) {
        // takeTopLevelItem hands the item over to the caller, so it is deleted here, and its
        // children with it.
        delete tree->takeTopLevelItem(1);
    }
}

void NDiagnosticTmplCfg::on_treeTemplate_itemSelectionChanged()
{
    int branch = 0, index = -1;
    const bool onBranch = currentPosition(branch, index);
    // On a branch the key is made with index -1, under which no template is cached, so value()
    // returns empty strings and both boxes are cleared.
    const QString key = intPairKey(branch, index);
    ui->editContant->setLimitedPlainText(AppGlobals::tmplContents.value(key));
    ui->editRemark->setLimitedPlainText(AppGlobals::tmplRemarks.value(key));
    ui->btnEdit->setEnabled(!onBranch);
    ui->btnDel->setEnabled(!onBranch);
}

void NDiagnosticTmplCfg::on_btnAdd_clicked()
{
    NDialog dialog(nullptr);
    // The editor is a child of the dialog on the stack, so its texts can still be read after
    // exec() and it is destroyed together with the dialog.
    auto *editor = new NEditDiagnosticTmpl(&dialog);
    editor->setTemplate(true, QString(), QString(), QString());
    dialog.setContent(editor, tr("添加模板"), false, false);
    if (dialog.exec() == QDialog::Accepted)
        addTemplate(editor->title(), editor->content(), editor->remark());
}

bool NDiagnosticTmplCfg::addTemplate(const QString &title, const QString &content,
                                     const QString &remark)
{
    if (title.isEmpty() || content.isEmpty())
        return false;
    // With nothing selected the new template goes to the pure-tone branch. Making that branch
    // current also lets currentPosition below report it.
    if (!ui->treeTemplate->currentItem())
        ui->treeTemplate->setCurrentItem(ui->treeTemplate->topLevelItem(0));
    int branch = 0, index = -1;
    currentPosition(branch, index);
    QTreeWidgetItem *branchItem = ui->treeTemplate->topLevelItem(branch);
    // The child count is the next free Seq: a branch with templates 0, 1 and 2 stores the new one
    // as 3. When a template is current, branch is its parent's index, so the new one joins the
    // same branch at its end.
    const int n = branchItem->childCount();
    if (!insertTemplate(branch, n, title, content, remark))
        return false;
    branchItem->addChild(titleItem(title));
    DiagnosticTemplates::cacheAppend(branch, title, content, remark);
    refreshTestPages();
    return true;
}

void NDiagnosticTmplCfg::on_btnEdit_clicked()
{
    QTreeWidgetItem *item = ui->treeTemplate->currentItem();
    if (!item)
        return;
    int branch = 0, index = -1;
    if (currentPosition(branch, index))
        return;
    // The stored template, never the view boxes nor the tree, which may
    // hold only its start.
    const QString key = intPairKey(branch, index);
    NDialog dialog(nullptr);
    auto *editor = new NEditDiagnosticTmpl(&dialog);
    editor->setTemplate(false, storedTitle(branch, index), AppGlobals::tmplContents.value(key),
                        AppGlobals::tmplRemarks.value(key));
    dialog.setContent(editor, tr("修改模板"), false, false);
    if (dialog.exec() == QDialog::Accepted)
        editTemplate(editor->title(), editor->content(), editor->remark());
}

// Compares the three texts with the stored ones and returns false without touching the table when
// they are all equal. Otherwise the statement writes all three, but only the changed ones are
// renewed in the tree, the boxes and the caches.
bool NDiagnosticTmplCfg::editTemplate(const QString &title, const QString &content,
                                      const QString &remark)
{
    QTreeWidgetItem *item = ui->treeTemplate->currentItem();
    int branch = 0, index = -1;
    if (!item || currentPosition(branch, index))
        return false;
    const QString key = intPairKey(branch, index);
    const bool titleChanged = title != storedTitle(branch, index);
    const bool contentChanged = content != AppGlobals::tmplContents.value(key);
    const bool remarkChanged = remark != AppGlobals::tmplRemarks.value(key);
    if (!titleChanged && !contentChanged && !remarkChanged)
        return false;
    const SqlStatement s = DiagnosticTemplates::updateStatement(
        AppGlobals::deviceCategory, branch, index, title, content, remark);
    if (!execSql(mainConnectionName(), s.text, s.values))
        return false;
    if (titleChanged) {
        item->setText(0, oneLineText(title, MaxLineChars));
        QStringList *titles = DiagnosticTemplates::titles(branch);
        // The cached list takes the full title, while the tree item above got its one-line form.
        if (titles && index < titles->size())
            (*titles)[index] = title;
        // Only a new title makes the test pages reload; content and remark changes just go into
        // the shared hashes.
        refreshTestPages();
    }
    if (contentChanged) {
        ui->editContant->setLimitedPlainText(content);
        AppGlobals::tmplContents.insert(key, content);
    }
    if (remarkChanged) {
        ui->editRemark->setLimitedPlainText(remark);
        AppGlobals::tmplRemarks.insert(key, remark);
    }
    return true;
}

QString NDiagnosticTmplCfg::storedTitle(int branch, int index) const
{
    const QStringList *titles = DiagnosticTemplates::titles(branch);
    // QStringList::value returns an empty string for an index outside the list, so a position
    // without a title is no error.
    return titles ? titles->value(index) : QString();
}

void NDiagnosticTmplCfg::on_btnDel_clicked()
{
    QTreeWidgetItem *item = ui->treeTemplate->currentItem();
    if (!item)
        return;
    NDialog dialog(nullptr);
    // The box lives on the stack and is declared after the dialog, so it is destroyed first and
    // the dialog never deletes it as a child.
    NMessageBox box(&dialog, NMessageBox::Question,
                    QStringLiteral("%1 %2 %3")
                        .arg(tr("是否删除诊断模板"), item->text(0), QStringLiteral("？")));
    dialog.setContent(&box, tr("删除诊断模板"), false, false);
    box.setQuestionButtonTexts(tr("删除"), QString());
    if (dialog.exec() == QDialog::Accepted)
        deleteCurrentTemplate();
}

bool NDiagnosticTmplCfg::deleteCurrentTemplate()
{
    QTreeWidgetItem *item = ui->treeTemplate->currentItem();
    int branch = 0, index = -1;
    if (!item || currentPosition(branch, index))
        return false;
    // The count includes the template being deleted, as deleteStatements and cacheRemove expect;
    // it has to be read before the item goes.
    const int n = item->parent()->childCount();
    // One transaction: a failing renumber rolls the delete back, so Seq
    // never keeps a gap.
    if (!execSqlBatch(mainConnectionName(), DiagnosticTemplates::deleteStatements(
                                                AppGlobals::deviceCategory, branch, index, n)))
        return false;
    // The lists first: removing the item moves the selection, which reads them.
    DiagnosticTemplates::cacheRemove(branch, index, n);
    // Deleting the item also takes it out of its branch, so the later siblings move up by one and
    // their indexes match the renumbered Seq values again.
    delete item;
    refreshTestPages();
    return true;
}

void NDiagnosticTmplCfg::refreshTestPages()
{
    // The page also works without a main window; then there are no pages to reload.
    if (AppGlobals::mainWindow)
        AppGlobals::mainWindow->reloadDiagnosticTmpl();
}
