#pragma once

#include <QFrame>

namespace Ui {
class NDiagnosticTmplCfg;
}

// The diagnosis template page of the audiometer settings: a tree with the
// pure-tone branch and, while noise-deafness evaluation is offered, the
// noise-deafness branch; add, edit and delete keep the table, the shared
// lists and the tree in step, and the test pages are told after a change.
class NDiagnosticTmplCfg : public QFrame {
    Q_OBJECT

public:
    explicit NDiagnosticTmplCfg(QWidget *parent = nullptr);
    ~NDiagnosticTmplCfg() override;

    bool insertTemplate(int subType, int seq, const QString &title, const QString &content,
                        const QString &remark);
    bool currentPosition(int &branch, int &index) const;
    void updateOnidBranch();

    // The steps after the editor was accepted; the buttons run the editor
    // first. False when nothing was stored.
    bool addTemplate(const QString &title, const QString &content, const QString &remark);
    bool editTemplate(const QString &title, const QString &content, const QString &remark);
    bool deleteCurrentTemplate();

private slots:
    void on_btnAdd_clicked();
    void on_btnDel_clicked();
    void on_btnEdit_clicked();
    void on_treeTemplate_itemSelectionChanged();

private:
    void refreshTestPages();
    // The title as stored; the tree shows it on one line.
    QString storedTitle(int branch, int index) const;

    Ui::NDiagnosticTmplCfg *ui;
};
