#pragma once

#include "ManualDocument.h"

#include <QFrame>
#include <QList>

class QLabel;
class QTreeWidgetItem;

namespace Ui {
class NUsingHelpPage;
}

// The help page: the user manual of the device category and language, listed
// by its bookmarks and shown page below page, and for the audiometer the
// reference standards.
class NUsingHelpPage : public QFrame {
    Q_OBJECT

public:
    explicit NUsingHelpPage(QWidget *parent = nullptr);
    ~NUsingHelpPage() override;

    QString manualResource() const { return manualPath; }

public slots:
    // Writes the manual to a new file; false when it could not be written
    // (an existing file is left as it was).
    bool exportManualTo(const QString &filePath) const;

    // Where the export dialog opens.
    static QString exportStartFolder();

private slots:
    void on_btnExport_clicked();
    void on_treeIndex_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Writes the manual to the file, replacing it; the reason when it fails.
    QString writeManual(const QString &filePath) const;
    void loadManual();
    void addBookmarks(const QList<ManualDocument::Bookmark> &marks, QTreeWidgetItem *parent);
    void addPages();
    void buildReferenceSection();
    void showReference(QTreeWidgetItem *item);

    Ui::NUsingHelpPage *ui;
    QList<QLabel *> pageLabels;
    ManualDocument manual;
    bool manualTried = false;
    QTreeWidgetItem *manualRoot = nullptr;
    QTreeWidgetItem *refRoot = nullptr;
    QString manualPath;
};
