#pragma once

#include <QButtonGroup>
#include <QFrame>
#include <QImage>

class NReportInfoBase;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

// What the three information block editors share: the lines every block
// has (doctor, physician signature, dates, number, device, fixed text), the
// live miniature and save and cancel. Each editor owns its block, builds
// its own form and then calls initEditor; the slots here are bound by name
// like the editor's own.
class NReportInfoEditBase : public QFrame {
    Q_OBJECT

public:
    explicit NReportInfoEditBase(QWidget *parent = nullptr);
    ~NReportInfoEditBase() override;

    QImage previewImage() const { return m_previewImage; }

protected:
    void initEditor(NReportInfoBase *info);
    // The editor's own lines (result, legend), after the common ones.
    virtual void loadOwnControls() {}
    virtual QString savedText() const = 0;

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    template <class T>
    T *child(const char *name) const
    {
        return findChild<T *>(QLatin1String(name));
    }
    void setEnabledOn(const char *name, bool on);

protected slots:
    void onTextContentAlignGroupCheck(int id);
    void on_comboTestDoctor_currentIndexChanged(int index);
    void on_editTestDoctor_textEdited(const QString &text);
    void on_btnDoctorSign_clicked(bool checked);
    void on_editDoctorSign_textEdited(const QString &text);
    void on_btnTestDevice_clicked(bool checked);
    void on_btnTestNumber_clicked(bool checked);
    void on_btnTestDate_clicked(bool checked);
    void on_btnPrintDate_clicked(bool checked);
    void on_btnTextContent_clicked(bool checked);
    void on_textEditContent_textChanged();
    void on_btnSave_clicked();
    void on_btnCancel_clicked();
    void refreshPreview();
    void rebuildPreview();

private:
    void loadControls();
    void applyTextContent();

    NReportInfoBase *m_info = nullptr;
    QImage m_previewImage;
    QButtonGroup m_alignGroup;
    QTimer *m_previewTimer = nullptr;
};
