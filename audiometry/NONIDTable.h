#pragma once

#include "audiometry/ONIDTestRecord.h"

#include <QFont>
#include <QFrame>
#include <QRect>

// The noise-deafness thresholds of one pure-tone test, or of the combined
// result, painted as two small grids (left ear, right ear) of an air and a
// bone row at 500 Hz to 6 kHz under a one-line header. It also writes and
// reads the test's record in an evaluation's stored text.
class NONIDTable : public QFrame {
    Q_OBJECT

public:
    // 0 a test row of the evaluation page, 1 a table of the report chart,
    // 2 a combined result.
    enum HeaderMode { ListHeader = 0, ReportHeader = 1, TotalHeader = 2 };

    // Where one ear's grid lies in a table of a given width.
    struct GridGeometry {
        int x;
        int width;
        int columnWidth;
        int labelWidth;
    };
    static GridGeometry gridGeometry(int tableWidth, bool left);

    explicit NONIDTable(QWidget *parent = nullptr);

    void setRecord(const ONIDTestRecord &record);
    ONIDTestRecord record() const { return m_record; }
    void setAgeSex(int age, bool isMale);
    void setHeaderMode(int mode);
    int headerMode() const { return m_headerMode; }
    QString headerText() const { return m_headerText; }
    // Needs the record's test info, age and sex set first.
    void setPureToneData(const QString &text);
    QString pureToneData() const { return m_pureToneText; }
    void setTotal(const QString &title, const ONIDTestRecord &record);
    void setHeaderText(const QString &text);
    static int fixedHeight() { return 100; }
    bool isDataComplete() const { return m_record.isDataComplete(); }

    QString recordText(const QString &dataDesc) const;
    void setRecordText(int headerMode, int index, const QString &recordText);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawSide(QPainter &painter, bool left);

    QString m_pureToneText;
    QString m_headerText;
    QFont m_textFont;
    QFont m_boldFont;
    ONIDTestRecord m_record;
    int m_headerMode = ListHeader;
};
