#pragma once

#include <QFont>
#include <QFrame>
#include <QLineF>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

class QPainterPath;
class SettingsFile;

// The foot of a report page: test date, print date, test number, device,
// the testing doctor (name, signature picture or a line to sign on), a
// signature line, a rule, one line of free text and the logo. Each report
// kind adds its own lines above these and owns its settings group.
class NReportInfoBase : public QFrame {
    Q_OBJECT

public:
    explicit NReportInfoBase(QWidget *parent = nullptr);
    ~NReportInfoBase() override;

    // What the boxes that edit the block's texts hold, laid out in the box
    // at once. The fixed text is as long as a report line ever draws; a
    // diagnosis (and the template it may come from) far more than a page
    // draws of it. Both keep the lines an operator writes.
    static constexpr int FixedTextChars = 4096;
    static constexpr int FixedTextLines = 200;
    static constexpr int DiagnosisChars = 10000;
    static constexpr int DiagnosisLines = 200;

    // Sample data for previews; every override runs this part first.
    virtual void setDemoData() = 0;
    virtual void loadSettings() = 0;
    // False, with the reason naming the file in *problem, when the settings
    // file could not be written.
    virtual bool saveSettings(QString *problem) = 0;
    virtual void updateLayout() = 0;

    void setTestInfo(const QString &testNumber, const QString &testTime, const QString &deviceSN,
                     const QString &doctorLogin, const QString &doctorName);
    int contentHeight() const;
    // The report page keeps the diagnosis within the room the page leaves
    // it: at most this many lines, at least one (below 0: as many as a page
    // holds), the last one ending in "…" when text is left over.
    void setResultLineLimit(int lines);
    int resultLineLimit() const { return m_resultLineLimit; }
    // The rows the foot's lines may take beyond their own one or two when a
    // text is wider than its column (below 0: as many as the page holds);
    // the report page gives them only room its chart does not need.
    void setFootExtraRowLimit(int rows);
    bool resultCut() const { return m_resultCut; }
    // Font height times the line-space factor: one line of the block.
    double lineHeight() const;

    void setTestDateShow(bool show);
    bool testDateShow() const { return m_testDateShow; }
    void setPrintDateShow(bool show);
    bool printDateShow() const { return m_printDateShow; }
    void setTestNumberShow(bool show);
    bool testNumberShow() const { return m_testNumberShow; }
    void setTestDeviceShow(bool show);
    bool testDeviceShow() const { return m_testDeviceShow; }
    void setTestDoctor(int mode, const QString &rename);
    int testDoctor(QString &rename) const;
    void setDoctorSign(bool show, const QString &rename);
    bool doctorSign(QString &rename) const;
    void setTextContent(bool show, const QString &text, int align);
    bool textContent(QString &text, int &align) const;
    void setInfoFont(const QFont &font);
    QFont infoFont() const { return m_blockFont; }
    void setLineSpace(double factor);
    double lineSpace() const { return m_lineSpaceFactor; }

    bool save(QString *problem = nullptr);
    void reloadSettings();

    // The signature picture of a login: configDir + login + ".png" when that
    // is a regular file and the login is a plain file name that names no
    // other picture of the station; in demo mode the text unchanged (a
    // resource path).
    QString signaturePath(const QString &login) const;
    static QString doctorText(int mode, bool hasPicture, const QString &rename,
                              const QString &name);

    // Geometry read by tests and the layout editors.
    QRectF contentRect() const { return m_contentRect; }
    QLineF separatorLine() const { return m_separatorLine; }
    QRectF signatureRect() const { return m_signatureRect; }
    // Where each text of the date, number, device, doctor and signature
    // lines stands, with the doctor's signature picture.
    QVector<QRectF> commonTextRects() const { return m_commonTextRects; }
    QRect logoRect() const { return m_logoRect; }
    const QPainterPath *textPath() const { return m_textPath.get(); }
    QString doctorLogin() const { return m_doctorLogin; }
    QString doctorName() const { return m_doctorName; }
    QString deviceText() const { return m_deviceText; }

protected:
    int layoutCommonLines(QRectF firstLine);
    // The caption + ":" and the text wrapped to the rest of the width, one
    // line every line height; returns the bottom. Nothing when the text is
    // empty or the line is off.
    int layoutResultLines(QRectF firstLine, bool show, const QString &rename,
                          const QString &text);
    void paintEvent(QPaintEvent *event) override;
    QPainterPath &newTextPath();

    // The keys every information block stores, in the order they are written.
    void readCommonSettings(SettingsFile &ini);
    void writeCommonFontSettings(SettingsFile &ini) const;
    void writeCommonShowSettings(SettingsFile &ini) const;
    void writeDoctorSettings(SettingsFile &ini) const;
    void fillCommonCaptions();

    bool m_demoMode = false;
    QRectF m_contentRect;
    QLineF m_separatorLine;
    std::unique_ptr<QPainterPath> m_textPath;
    QRectF m_signatureRect;
    QVector<QRectF> m_commonTextRects;
    QFont m_blockFont;
    double m_lineSpaceFactor = 0;
    bool m_testDateShow = true;
    bool m_printDateShow = false;
    bool m_testNumberShow = false;
    bool m_testDeviceShow = true;
    bool m_textContentShow = true;
    bool m_doctorSignShow = false;
    int m_testDoctorMode = 0;
    QString m_testDoctorRename;
    QString m_doctorSignRename;
    int m_textContentAlign = 0;
    QString m_textContentText;
    QString m_testTime;
    QString m_testNumber;
    QString m_deviceText;
    QString m_doctorLogin;
    QString m_doctorName;
    QPixmap m_logoPixmap;
    QRect m_logoRect;
    int m_resultLineLimit = -1;
    int m_footExtraRowLimit = -1;
    bool m_resultCut = false;

};
