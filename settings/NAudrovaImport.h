#pragma once

#include <QFrame>

class QTreeWidgetItem;
class WindowsRegistry;

namespace Ui {
class NAudrovaImport;
}

// Shows where the maker's earlier desktop program, Audrova, and its data lie
// on this computer: its install folder and registration from the registry,
// and the configuration and database files of that folder, or of another
// folder the operator browses to. It reads nothing else and writes nothing.
class NAudrovaImport : public QFrame {
    Q_OBJECT
public:
    // registry null means this computer's registry.
    explicit NAudrovaImport(QWidget *parent = nullptr, const WindowsRegistry *registry = nullptr);
    ~NAudrovaImport() override;

private slots:
    void on_btnBrowse_clicked();
    void on_btnImport_clicked();

private:
    void findInstallation();
    void showFolder(const QString &folder);
    void addConfigFile(const QString &folder);
    void addConfigRow(const QString &path);
    void addDatabaseRow(const QString &folder);
    QTreeWidgetItem *addTopRow(const QString &text, bool checkable);

    Ui::NAudrovaImport *ui;
    const WindowsRegistry &registry;
};
