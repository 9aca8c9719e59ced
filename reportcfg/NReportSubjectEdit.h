#pragma once

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QMargins>

class NReportSubject;
class QTimer;

namespace Ui {
class NReportSubjectEdit;
}

// The editor of a report's subject block: two or three lines, font, line
// spacing and inner margins, applied at once to a private block shown as a
// miniature; Save lets the block write its group.
class NReportSubjectEdit : public QFrame {
    Q_OBJECT

public:
    NReportSubjectEdit(int reportIndex, QWidget *parent = nullptr);
    ~NReportSubjectEdit() override;

    NReportSubject *block() const { return subject; }
    QImage previewImage() const { return m_previewImage; }

    // Line spacing factor of a list index and back (truncated: 1.75 is 1).
    static double lineSpaceOfIndex(int index);
    static int indexOfLineSpace(double factor);

private slots:
    void onRowsModeGroupCheck(int id);
    void on_fontComboBox_currentIndexChanged(const QString &family);
    void on_comboBoxFontSize_currentTextChanged(const QString &text);
    void on_btnBold_clicked(bool checked);
    void on_btnItalic_clicked(bool checked);
    void on_btnUnderline_clicked(bool checked);
    void on_comboBoxLineSpace_currentIndexChanged(int index);
    void on_spinLeft_valueChanged(int value);
    void on_spinRight_valueChanged(int value);
    void on_spinTop_valueChanged(int value);
    void on_spinBottom_valueChanged(int value);
    void on_btnSave_clicked();
    void on_btnCancel_clicked();
    void rebuildPreview();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyFont();
    void applyMargins();
    void refreshPreview();

    Ui::NReportSubjectEdit *ui;
    NReportSubject *subject = nullptr;
    QFont font;
    QMargins margins;
    QButtonGroup rowsGroup;
    QImage m_previewImage;
    QTimer *previewTimer = nullptr;
};
