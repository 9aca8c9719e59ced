#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <utility>

class QAbstractButton;
class QButtonGroup;

namespace Ui {
class NAudiometerTestCfg;
}

// How the pure-tone test runs and is evaluated: the test frequencies, the
// air PTA frequencies (WHO, ANSI or custom), the bone PTA, the auxiliary
// values and the noise-deafness evaluation. The page keeps the choices
// consistent while they are edited; Save writes audiometer.ini group Test.
class NAudiometerTestCfg : public QFrame {
    Q_OBJECT
public:
    explicit NAudiometerTestCfg(QWidget *parent = nullptr);
    ~NAudiometerTestCfg() override;

    void reloadSettings();

signals:
    void signal_cfgBack();

private slots:
    void on_btnTestHighFreq_clicked(bool checked);
    void updateTestAndPTAFreqChecked();
    void updatePTAFreqChecked();
    void radioTablePTATypeClick(int id);
    void updateBonePTAFreqChecked();
    void on_btnBonePTA_clicked(bool checked);
    void on_btnONID_clicked(bool checked);
    void on_btnSave_clicked();

private:
    void setTestFreq(const QString &s);
    void setPTAFreq(const QString &s);
    void setBonePTAFreq(const QString &s);
    void setPTAFreqEnabled(bool enabled);
    void updateONIDFreqLock();
    void loadSettings();
    bool saveSettings(QString *problem);
    // The evaluation switches and their keys in group Test.
    QList<std::pair<QString, QAbstractButton *>> flagButtons() const;
    void setRow(QButtonGroup *group, const QString &s);
    QString rowText(QButtonGroup *group) const;

    Ui::NAudiometerTestCfg *ui;
    QString testFreq;
    QString ptaFreq;
    QString bonePTAFreq;
    bool onidEnabled = false;
    QButtonGroup *testFreqGroup;
    QButtonGroup *ptaFreqGroup;
    QButtonGroup *bonePTAFreqGroup;
    QButtonGroup *ptaTypeGroup;
};
