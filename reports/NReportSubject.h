#pragma once

#include <QFont>
#include <QFrame>
#include <QMargins>
#include <QRectF>
#include <QString>

#include <memory>

class QPainterPath;

// The block under the report head naming the tested subject: number, name,
// sex, age and remark in two or three rows between two rules. Every text is
// one painter path, filled black.
class NReportSubject : public QFrame {
    Q_OBJECT

public:
    NReportSubject(char category, int reportIndex, QWidget *parent = nullptr);
    ~NReportSubject() override;

    void setSubjectInfo(const QString &number, const QString &name, const QString &sex,
                        const QString &age, const QString &remark);
    int heightToPrint() const;
    // The report page gives the block at most this height (below 0: no
    // bound) where its settings would take the chart's room: the block keeps
    // its rows and spacing, its texts and top and bottom margins drawn
    // smaller, down to MinPointSize.
    void setHeightLimit(int limit);
    bool drawnSmaller() const { return m_drawnSmaller; }
    // The size of the texts as drawn.
    QFont drawnFont() const { return m_drawnFont; }
    static constexpr double MinPointSize = 6;

    int rowCount() const { return m_rowCount; }
    QFont subjectFont() const { return m_font; }
    double lineSpace() const { return m_lineSpace; }
    QMargins margins() const;
    QRectF ruleRect() const { return m_ruleRect; }
    const QPainterPath *textPath() const { return m_textPath.get(); }

    void setRowCount(int rows);
    void setSubjectFont(const QFont &font);
    void setLineSpace(double factor);
    void setMargins(const QMargins &margins);

    // False, with the reason naming the file in *problem, when the settings
    // file could not be written.
    bool save(QString *problem = nullptr);
    void reloadSettings();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadSettings();
    bool saveSettings(QString *problem);
    void updateLayout();
    // The block's height with its font and top and bottom margins at scale.
    double heightAt(double scale) const;
    double scaleWithinLimit() const;
    void rebuild();
    QString groupName() const;

    char m_category;
    int m_reportIndex;
    QRectF m_contentRect;
    QRectF m_ruleRect;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_marginTop = 0;
    int m_marginBottom = 0;
    std::unique_ptr<QPainterPath> m_textPath;
    QFont m_font;
    int m_rowCount = 0;
    double m_lineSpace = 0;
    QString m_number, m_name, m_sex, m_age, m_remark;
    int m_heightLimit = -1;
    bool m_drawnSmaller = false;
    QFont m_drawnFont;
};
