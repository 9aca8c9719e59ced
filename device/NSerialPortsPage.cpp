#include "device/NSerialPortsPage.h"

#include "ui_NSerialPortsPage.h"

#include "common/GlobalHelpers.h"
#include "device/SerialPortOverview.h"

#include <QFontDatabase>
#include <QHeaderView>

NSerialPortsPage::NSerialPortsPage(QWidget *parent) : QFrame(parent), ui(new Ui::NSerialPortsPage)
{
    ui->setupUi(this);
    // The tab widget polishes its pages before the form sets the button's
    // style class, so the class is applied once more.
    setStyleProperty(ui->btnRefresh, "Btn", ui->btnRefresh->property("Btn"));
    ui->tablePorts->setColumnCount(7);
    ui->tablePorts->setHorizontalHeaderLabels(
        {tr("串口"), tr("位置"), tr("厂商ID"), tr("产品ID"), tr("描述"), tr("制造商"), tr("设备")});
    ui->labelRuleHint->setText(
        tr("以管理员身份将以下规则保存为 %1，执行 udevadm control --reload-rules 后重新插入设备。"
           "规则使设备由 USB 串口驱动接管，并允许 dialout 组的用户读写其串口。")
            .arg(SerialPortOverview::udevRuleFileName()));
    ui->editRule->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->editRule->setPlainText(SerialPortOverview::udevRule());
    fillPorts();
}

NSerialPortsPage::~NSerialPortsPage()
{
    delete ui;
}

void NSerialPortsPage::showTab(Tab tab)
{
    ui->tabWidget->setCurrentIndex(tab);
}

void NSerialPortsPage::on_btnRefresh_clicked()
{
    fillPorts();
}

void NSerialPortsPage::fillPorts()
{
    const QList<QStringList> rows = SerialPortOverview::portRows();
    ui->tablePorts->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells = rows.at(r);
        const QString category = cells.value(6);
        cells[6] = category == QLatin1String("A")   ? tr("听力计")
                   : category == QLatin1String("C") ? tr("耳声发射筛查仪")
                                                    : QString();
        for (int c = 0; c < cells.size(); ++c)
            ui->tablePorts->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Sizing the columns to their contents also sizes the stretched last one;
    // stretching is set again afterwards so the table keeps filling its width.
    QHeaderView *header = ui->tablePorts->horizontalHeader();
    header->setStretchLastSection(false);
    ui->tablePorts->resizeColumnsToContents();
    header->setStretchLastSection(true);
}
