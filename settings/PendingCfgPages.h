#pragma once

#include <QFrame>

class QLabel;

// Stand-ins for the report printing page (NReportCfg) and the diagnosis
// template page (NDiagnosticTmplCfg) of the report layout configuration,
// which the configuration pages open as sub-pages; they say that the page is
// not part of this build yet and take its place until it is.
class NReportCfgSlot : public QFrame {
    Q_OBJECT
public:
    explicit NReportCfgSlot(QWidget *parent = nullptr);
    void reloadCfg() {}
    void setReportSelectVisible(bool visible, int index);
    int reportIndex() const { return selectedReport; }

signals:
    void signal_cfgBack();

private:
    int selectedReport = 0;
};

class NDiagnosticTmplSlot : public QFrame {
    Q_OBJECT
public:
    explicit NDiagnosticTmplSlot(QWidget *parent = nullptr);
};
