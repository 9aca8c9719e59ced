// The dialogs that did not fit or cut their texts on a 1366x768 screen,
// opened with the mouse as an operator opens them, in Chinese and English,
// on the screen the test runs on (screenfits.sh runs it under Xvfb at
// 1366x768 and 1920x1080). A picture of the screen for each goes to
// test-output (screenfits_*.png) for a person to look at.

#include "NMainDialog.h"
#include "nControls/NControlsTestSupport.h"
#include "nControls/NDialog.h"
#include "nControls/NMessageBox.h"
#include "reportcfg/PreviewWait.h"
#include "settings/NSystemSettingDialog.h"
#include "users/TestStation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString language()
{
    return AppGlobals::language;
}

void shoot(const QString &name)
{
    QApplication::processEvents();
    const QSize size = QGuiApplication::primaryScreen()->size();
    saveTestPicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                    QStringLiteral("screenfits_%1_%2_%3x%4")
                        .arg(name, language())
                        .arg(size.width())
                        .arg(size.height()));
}

// The widget is drawn whole: nothing of it lies outside the screen or is
// clipped by the widgets around it.
QString cutOff(QWidget *w)
{
    if (!w || !w->isVisible())
        return QStringLiteral("%1 is not shown").arg(w ? w->objectName() : QStringLiteral("?"));
    const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (!w->screen()->geometry().contains(onScreen))
        return QStringLiteral("%1 leaves the screen").arg(w->objectName());
    if (w->visibleRegion().boundingRect() != w->rect())
        return QStringLiteral("%1 is cut to %2x%3 of %4x%5")
            .arg(w->objectName())
            .arg(w->visibleRegion().boundingRect().width())
            .arg(w->visibleRegion().boundingRect().height())
            .arg(w->width())
            .arg(w->height());
    return QString();
}

// Room the text has in a line edit and in a non-editable combo box.
int textRoom(QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins m = edit->textMargins();
    return r.width() - m.left() - m.right() - 4; // QLineEdit keeps 2 px each side
}

int textRoom(QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    return box->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
        .width();
}

template <class T = QWidget> T *in(QWidget *w, const char *name)
{
    for (T *c : w->findChildren<T *>(QLatin1String(name)))
        if (c->isVisible())
            return c;
    return nullptr;
}

// Runs check on the page of the class the click opens, then closes its
// frame with Escape where the page put the keys.
void openAndCheck(QAbstractButton *button, const char *pageClass,
                  const std::function<void(QWidget *)> &check)
{
    QVERIFY(button);
    const PageVisit visit = onPage(pageClass, [check](QWidget *page) {
        // Closed also when a check fails, so the test goes on.
        const auto close = qScopeGuard([page] {
            QWidget *keys = QApplication::focusWidget();
            QWidget *frame = page->parentWidget();
            QTest::keyClick(keys && frame->isAncestorOf(keys) ? keys : frame, Qt::Key_Escape);
            if (auto *d = qobject_cast<QDialog *>(frame); d && d->isVisible())
                d->reject();
        });
        // The miniatures are rebuilt a moment after the first show.
        QVERIFY(PictureChecks::shownAndLaidOut(page) && previewSettles(page));
        check(page);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(visit.happened());
}

} // namespace

class TestScreenFits : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        AppGlobals::categoryNames = {{'A', QStringLiteral("纯音听力计")}};
        AppGlobals::deviceCategory = 'A';
        AppGlobals::loginName = QStringLiteral("doc");
        AppGlobals::subjectSource = 0;
    }
    void cleanup() { useStationLanguage(QStringLiteral("zh")); }

    void administratorsSettings_data();
    void administratorsSettings();
    void mainWindowDialogs_data();
    void mainWindowDialogs();
};

void TestScreenFits::administratorsSettings_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

// The settings the administrator reaches before any login: the subject
// source with its last field and its buttons whole, the database panel with
// its default name whole, the report upload rows with room in their buttons.
void TestScreenFits::administratorsSettings()
{
    QFETCH(QString, language);
    TestStation station;
    useStationLanguage(language);
    NDialog frame;
    auto *settings = new NSystemSettingDialog;
    frame.setContent(settings, QStringLiteral("系统设置"), false, false);
    frame.show();
    QVERIFY(PictureChecks::shownAndLaidOut(&frame));
    auto *tabs = in<QTabWidget>(settings, "tabWidget");
    QVERIFY(tabs);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QVERIFY(PictureChecks::shownAndLaidOut(&frame));
    shoot(QStringLiteral("settings"));

    for (const char *name : {"btnUploadCfg", "btnReportNameCfg"}) {
        const QList<QPushButton *> buttons = settings->findChildren<QPushButton *>(name);
        QVERIFY2(!buttons.isEmpty(), name);
        for (QPushButton *b : buttons) {
            const int text = b->fontMetrics().horizontalAdvance(b->text());
            QVERIFY2(b->width() >= text + 2 * 8,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 for a text of %4")
                                    .arg(QLatin1String(name), b->text())
                                    .arg(b->width())
                                    .arg(text)));
        }
    }

    // A report's upload and file-name settings: the title (report name and
    // setting) is whole.
    for (const char *name : {"btnUploadCfg", "btnReportNameCfg"}) {
        openAndCheck(in<QAbstractButton>(settings, name), "NNetworkCfg", [name, language](QWidget *page) {
            shoot(QLatin1String(name));
            auto *title = page->parentWidget()->findChild<QLabel *>(QStringLiteral("labelTitle"));
            QVERIFY(title);
            const int text = title->fontMetrics().horizontalAdvance(title->text());
            QVERIFY2(text <= title->contentsRect().width(),
                     qPrintable(QStringLiteral("\"%1\": %2 px for a text of %3 px")
                                    .arg(title->text())
                                    .arg(title->contentsRect().width())
                                    .arg(text)));
            if (language == QLatin1String("en"))
                QVERIFY2(!title->text().contains(QRegularExpression(QStringLiteral("[a-z][A-Z]"))),
                         qPrintable(title->text()));
        });
    }

    openAndCheck(in<QAbstractButton>(settings, "btnGetSubjectCfg"), "NNetworkCfg",
                 [](QWidget *page) {
                     shoot(QStringLiteral("subject-source"));
                     for (const char *name : {"btnSubjectCfgSave", "btnSubjectCfgCancel"})
                         QVERIFY2(cutOff(in(page, name)).isEmpty(),
                                  qPrintable(cutOff(in(page, name))));
                     QLineEdit *last = nullptr;
                     for (QLineEdit *edit : page->findChildren<QLineEdit *>())
                         if (edit->isVisible() &&
                             (!last || edit->mapTo(page, QPoint()).y() >
                                           last->mapTo(page, QPoint()).y()))
                             last = edit;
                     QVERIFY2(cutOff(last).isEmpty(), qPrintable(cutOff(last)));
                 });

    openAndCheck(in<QAbstractButton>(settings, "btnDBCfg"), "NNetworkCfg", [](QWidget *page) {
        shoot(QStringLiteral("database"));
        auto *name = in<QLineEdit>(page, "editDBName");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("TTonvelaData"));
        QVERIFY2(name->fontMetrics().horizontalAdvance(name->text()) <= textRoom(name),
                 qPrintable(QString::number(textRoom(name))));
    });
}

void TestScreenFits::mainWindowDialogs_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh") << "zh";
    QTest::newRow("en") << "en";
}

// Over the main window: the subject editor's captions keep their gap to the
// fields, the report editors' font box shows the font's whole name, the
// manual starts at its first page, and the export options show 取消 as a
// button like 确定 and the start of their folder.
void TestScreenFits::mainWindowDialogs()
{
    QFETCH(QString, language);
    TestStation station;
    QVERIFY(station.addUser(QStringLiteral("doc"), QString(), QStringLiteral("张医师")));
    useStationLanguage(language);
    NMainDialog window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(in<QPushButton>(&window, "btnSubject"), Qt::LeftButton);
    openAndCheck(in<QAbstractButton>(&window, "btnAdd"), "NEditSubjectPage", [](QWidget *page) {
        shoot(QStringLiteral("subject-editor"));
        for (const char *field : {"editLastName", "editName"}) {
            auto *edit = in(page, field);
            QVERIFY(edit);
            for (QLabel *caption : page->findChildren<QLabel *>()) {
                if (!caption->isVisible() || caption->text().isEmpty())
                    continue;
                const QRect c(caption->mapTo(page, QPoint()), caption->size());
                const QRect e(edit->mapTo(page, QPoint()), edit->size());
                if (c.right() >= e.left() || c.bottom() < e.top() || c.top() > e.bottom() ||
                    e.left() - c.right() > 40)
                    continue;
                const int text = caption->fontMetrics().horizontalAdvance(caption->text());
                QVERIFY2(caption->contentsRect().width() >= text,
                         qPrintable(QStringLiteral("\"%1\" squeezed to %2 of %3")
                                        .arg(caption->text())
                                        .arg(caption->contentsRect().width())
                                        .arg(text)));
                QVERIFY2(e.left() - c.right() > 6,
                         qPrintable(QStringLiteral("\"%1\" ends %2 px before %3")
                                        .arg(caption->text())
                                        .arg(e.left() - c.right() - 1)
                                        .arg(QLatin1String(field))));
            }
        }
    });

    QTest::mouseClick(in<QPushButton>(&window, "btnMsg"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>(&window, "btnModifyReport"), Qt::LeftButton);
    // The report page's descriptions of its blocks are whole, however many
    // lines the language needs.
    QVERIFY(PictureChecks::shownAndLaidOut(&window));
    shoot(QStringLiteral("report-print-page"));
    const QStringList cut = PictureChecks::cutWrappedLabels(in(&window, "frameSettings"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // The information editor shows the whole caption of the signature line
    // as the operator types it.
    openAndCheck(in<QAbstractButton>(&window, "btnInfoEdit"), "NAudiometerReportInfoEdit",
                 [](QWidget *page) {
                     auto *caption = in<QLineEdit>(page, "editDoctorSign");
                     QVERIFY(caption);
                     QTest::mouseClick(caption, Qt::LeftButton);
                     QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
                     QTest::keyClicks(caption, QStringLiteral("Physician signature"));
                     shoot(QStringLiteral("report-info-editor"));
                     const int text = caption->fontMetrics().horizontalAdvance(caption->text());
                     QVERIFY2(text <= textRoom(caption),
                              qPrintable(QStringLiteral("\"%1\": %2 for %3")
                                             .arg(caption->text())
                                             .arg(textRoom(caption))
                                             .arg(text)));
                 });
    openAndCheck(in<QAbstractButton>(&window, "btnTestEdit"), "NReportPureToneChartCfg",
                 [](QWidget *) { shoot(QStringLiteral("report-chart-editor")); });
    QTest::mouseClick(in<QPushButton>(&window, "btnBack"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>(&window, "btnModifyDisp"), Qt::LeftButton);
    QVERIFY(PictureChecks::shownAndLaidOut(&window) && previewSettles(&window));
    shoot(QStringLiteral("display-page"));
    // The preview takes the width the options leave: two audiograms with
    // their value tables need it for "Freq Hz", "750" and "1.5K" to stay apart.
    auto *display = in(&window, "NAudiometerDispCfg");
    auto *preview = display ? in(display, "framePreview") : nullptr;
    QVERIFY(preview);
    const int unused = display->width() - (preview->x() + preview->width()) - 25;
    QVERIFY2(unused <= 20, qPrintable(QStringLiteral("%1 px right of the preview unused").arg(unused)));
    QTest::mouseClick(in<QPushButton>(&window, "btnBack"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>(&window, "btnModifyReport"), Qt::LeftButton);
    const QList<QPair<const char *, const char *>> editors = {
        {"btnHeadEdit", "NReportHeadEdit"}, {"btnSubjectEdit", "NReportSubjectEdit"}};
    for (const auto &editor : editors) {
        openAndCheck(in<QAbstractButton>(&window, editor.first), editor.second,
                     [&editor](QWidget *page) {
                         shoot(QLatin1String(editor.second));
                         auto *fonts = in<QComboBox>(page, "fontComboBox");
                         QVERIFY(fonts);
                         const int text = fonts->fontMetrics().horizontalAdvance(fonts->currentText());
                         QVERIFY2(text <= textRoom(fonts),
                                  qPrintable(QStringLiteral("\"%1\": %2 for %3")
                                                 .arg(fonts->currentText())
                                                 .arg(textRoom(fonts))
                                                 .arg(text)));
                     });
    }

    openAndCheck(in<QAbstractButton>(&window, "btnHelp"), "NUsingHelpPage", [](QWidget *page) {
        auto *index = in<QTreeWidget>(page, "treeIndex");
        QVERIFY(index);
        const QModelIndex manual = index->model()->index(0, 0);
        QTest::mouseClick(index->viewport(), Qt::LeftButton, {},
                          index->visualRect(manual).center());
        QVERIFY(PictureChecks::shownAndLaidOut(page));
        shoot(QStringLiteral("manual"));
        auto *area = in<QScrollArea>(page, "scrollArea");
        QVERIFY(area);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        QVERIFY(area->widget());
        QVERIFY2(area->widget()->y() <= 1, qPrintable(QString::number(area->widget()->y())));
        // The first lines of ink on the first page: the title, near its top.
        QLabel *first = nullptr;
        for (QLabel *pageLabel : area->widget()->findChildren<QLabel *>())
            if (!first || pageLabel->y() < first->y())
                first = pageLabel;
        QVERIFY(first && !first->pixmap(Qt::ReturnByValue).isNull());
        const QImage image = first->pixmap(Qt::ReturnByValue).toImage();
        int ink = 0;
        for (bool blank = true; blank && ink < image.height(); ++ink)
            for (int x = 0; x < image.width() && blank; ++x)
                blank = qGray(image.pixel(x, ink)) > 200;
        QVERIFY2(ink < 150, qPrintable(QStringLiteral("the title begins %1 px down").arg(ink)));
    });

    AppGlobals::lastExportDir =
        QStringLiteral("/home/operator/Documents/Hearing reports/2026/December/Exports/");
    NDialog dialog;
    NMessageBox box(&dialog, NMessageBox::BatchExport, QString());
    dialog.setContent(&box, QStringLiteral("导出选项"), false, false);
    dialog.show();
    QVERIFY(PictureChecks::shownAndLaidOut(&dialog));
    shoot(QStringLiteral("export-options"));
    auto *ok = in<QPushButton>(&box, "btnBatchExport_ok");
    auto *cancel = in<QPushButton>(&box, "btnBatchExport_cancel");
    QVERIFY(ok && cancel);
    // 取消 has a one-pixel border where 确定 has none.
    QVERIFY2(qAbs(cancel->width() - ok->width()) <= 2 && qAbs(cancel->height() - ok->height()) <= 2,
             qPrintable(QStringLiteral("取消 %1x%2, 确定 %3x%4")
                            .arg(cancel->width())
                            .arg(cancel->height())
                            .arg(ok->width())
                            .arg(ok->height())));
    auto *folder = in<QLineEdit>(&box, "editBatchExportPath");
    QVERIFY(folder);
    QCOMPARE(folder->cursorPosition(), 0);
    dialog.reject();
}

QTEST_MAIN(TestScreenFits)
#include "tst_screenfits.moc"
