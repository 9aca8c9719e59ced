/*
 * Serves both directions with one form: the constructor's flag hides the widgets of the other
 * direction, makes the remaining button the default and fills the list with checked group names.
 */
#include "settings/NCfgImportExport.h"
#include "ui_NCfgImportExport.h"

#include <QListWidgetItem>

NCfgImportExport::NCfgImportExport(bool import, QWidget *parent)
    : QFrame(parent), ui(new Ui::NCfgImportExport)
{
    ui->setupUi(this);
    if (import) {
        ui->btnExportSaveAs->hide();
    } else {
        ui->frameImport->hide();
        ui->btnImport->hide();
    }
    (import ? ui->btnImport : ui->btnExportSaveAs)->setDefault(true);
    // The group names read the same in both languages.
    const QStringList groups{QStringLiteral("打印配置"), QStringLiteral("报告表头"),
                             QStringLiteral("报告受试者信息"), QStringLiteral("报告信息"),
                             QStringLiteral("数据传输")};
    for (const QString &group : groups) {
        auto *item = new QListWidgetItem(group);
        // An item shows a check box once it has been given a check state.
        item->setCheckState(Qt::Checked);
        ui->listGroup->addItem(item);
    }
}

NCfgImportExport::~NCfgImportExport()
{
    delete ui;
}
