#pragma once

#include <QFrame>

namespace Ui {
class NCfgImportExport;
}

// The groups of settings an import or export of the configuration would
// cover, with a file row and "开始导入" (import) or "另存为" (export). The
// page only shows them: no control acts, and nothing is read or written.
class NCfgImportExport : public QFrame {
    Q_OBJECT
public:
    explicit NCfgImportExport(bool import, QWidget *parent = nullptr);
    ~NCfgImportExport() override;

private:
    Ui::NCfgImportExport *ui;
};
