#pragma once

#include <QDateTime>
#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;

namespace Ui {
class NMessageBox;
}

// The message, question and small-form box. It is always the page of an
// NDialog: create NDialog, then NMessageBox(&dialog, type, text), then
// dialog.setContent(&box, title) and dialog.exec(); 1 means accepted.
class NMessageBox : public QFrame {
    Q_OBJECT

public:
    // Message types, shared by all subsystems; passed as a plain int.
    enum MsgType {
        TestBack = 0,
        TestSave = 1,
        About = 2,
        WarningPlain = 3,
        Question = 4,
        Warning = 5,
        ErrMsg = 6,
        BatchExport = 7,
        SyncTime = 8,
        SaveTest = 9
    };

    NMessageBox(QWidget *dialog, int type, const QString &text);
    ~NMessageBox() override;

    // Confirm text is always set (also when empty); an empty cancel text
    // keeps "取消".
    void setQuestionButtonTexts(const QString &confirmText, const QString &cancelText);
    // Offers the serials in the SaveTest combo, each shown by its alias (the
    // serial when it has none) and the last-use time at the same position.
    void setSaveTestDevices(const QStringList &serials,
                            const QStringList &lastUsed = QStringList());
    // The serial chosen on the SaveTest page; empty when none was offered.
    QString saveTestDeviceSN() const;
    // The date and time entered on the SyncTime page.
    QDateTime syncDateTime() const;
    // TestBack: true when "保存后离开" ended the box.
    bool isSaveChosen() const;

    // A box with a message grows taller for a long text: the height that
    // shows the whole text at the width (NDialog asks before placing it).
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_btnBatchExport_browse_clicked();

private:
    void showPage(int type, const QString &text);
    static void showDefaultLook(QFrame *page, QPushButton *defaultButton);
    void followReturnButton(QWidget *now);
    void setMessageText(QLabel *label, const QString &text);
    void fillAboutPage();
    void fillBatchExportPage();
    void showExportFolder();
    void fillSyncTimePage(const QString &deviceTime);
    void acceptDialog();

    Ui::NMessageBox *ui;
    QWidget *dialog;
    QFrame *shownPage = nullptr;
    // What Return presses while the keys are on no button of the page.
    QPushButton *pageDefault = nullptr;
    // The label that shows the message, on a page laid out by its layout.
    QLabel *textLabel = nullptr;
    QString message;
    QSize baseSize;
    // The page's size less the label's text area, at the page's own size.
    QSize aroundText;
    bool saveChosen = false;
    QStringList deviceSerials;
    // Ends in the destructor: deleting the buttons moves the keys, and the
    // box must not hear of it once it is being taken apart.
    QMetaObject::Connection focusFollow;
};
