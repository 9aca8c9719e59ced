#include "nControls/NDialog.h"
#include "ui_NDialog.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/DialogCover.h"
#include "nControls/DialogGeometry.h"
#include "nControls/WindowTranslucency.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {
const int shadowMargin = 10;
const int panelRadius = 5;
} // namespace

NDialog::NDialog(QWidget *parent) : QDialog(parent), ui(new Ui::NDialog)
{
    ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("NDialog"));
    setWindowFlags(Qt::FramelessWindowHint);

    topLevel = !coverParentOrMainWindow(this, parent);
    if (!topLevel)
        ui->frameTransparent->hide();

    // The English system name is longer than the Chinese one.
    if (AppGlobals::language == QLatin1String("en"))
        setStyleProperty(ui->labelName, "Text", "whiteBold16");

    ui->labelTitle->installEventFilter(this);
    ui->labelName->installEventFilter(this);
    ui->labelLogo->installEventFilter(this);
}

NDialog::~NDialog()
{
    delete ui;
}

void NDialog::setContent(QWidget *page, const QString &title, bool fullWidth, bool fullHeight)
{
    content = page;
    content->setParent(this);
    content->lower();
    ui->frameTransparent->lower();
    ui->labelTitle->setText(title);

    const int titleHeight = ui->labelTitle->height();
    if (!topLevel) {
        const OverlayPlacement place =
            overlayPlacement(size(), content->size(), titleHeight, fullWidth, fullHeight);
        content->resize(place.page);
        content->move(place.title.left(), place.title.top() + titleHeight);
        ui->labelTitle->setGeometry(place.title);
        ui->labelLogo->hide();
        ui->labelName->hide();
    } else {
        setUpWindowMode(content->width(), content->height(), title);
    }
    placeAroundTitle();
    content->show();
    content->setFocus(Qt::OtherFocusReason);
}

void NDialog::setUpWindowMode(int width, int height, const QString &title)
{
    const int titleHeight = ui->labelTitle->height();
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    setGeometry(windowModeGeometry(available.size(), QSize(width, height), titleHeight));
    const QRect panel(shadowMargin, shadowMargin, width, height + titleHeight - 1);
    ui->frameTransparent->setGeometry(panel);
    content->move(shadowMargin, titleHeight + shadowMargin);
    ui->labelTitle->setGeometry(shadowMargin, shadowMargin, width, titleHeight);
    if (title.isEmpty()) {
        ui->labelLogo->move(25, 36);
        ui->labelName->move(169, 40);
        ui->labelName->adjustSize();
        ui->labelLogo->show();
        ui->labelName->show();
        setWindowTitle(tr("通维乐医疗设备管理系统"));
    } else {
        ui->labelLogo->hide();
        ui->labelName->hide();
    }

    // Nothing to cover here: only the panel and its shadow are painted.
    setStyleProperty(this, "BG", QString());
    if (translucentWindowsSupported()) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor(0, 0, 0, 178));
        shadow->setBlurRadius(8);
        ui->frameTransparent->setGraphicsEffect(shadow);
    } else {
        // Without a compositor transparent pixels would show black: clip the
        // window to its panel instead of drawing a shadow.
        setMask(roundedRegion(panel, panelRadius));
    }
}

void NDialog::on_btnColse_clicked()
{
    reject();
}

void NDialog::placeAroundTitle()
{
    const QRect title = ui->labelTitle->geometry();
    ui->btnColse->move(title.right() - 30, title.top() + 10);
    if (content)
        content->move(title.left(), title.bottom());
}

bool NDialog::eventFilter(QObject *watched, QEvent *event)
{
    const bool dragHandle =
        watched == ui->labelTitle || watched == ui->labelName || watched == ui->labelLogo;
    if (dragHandle && event->type() == QEvent::MouseButtonPress) {
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPos();
        dragOffset = (topLevel ? pos() : ui->labelTitle->pos()) - global;
    } else if (dragHandle && event->type() == QEvent::MouseMove) {
        const QPoint target = static_cast<QMouseEvent *>(event)->globalPos() + dragOffset;
        if (topLevel) {
            move(target);
        } else {
            ui->labelTitle->move(target);
            placeAroundTitle();
        }
    }
    return QDialog::eventFilter(watched, event);
}
