#include "nControls/NDialog.h"
#include "ui_NDialog.h"

#include "common/AppGlobals.h"
#include "common/GlobalHelpers.h"
#include "nControls/DialogCover.h"
#include "nControls/DialogGeometry.h"
#include "nControls/WindowTranslucency.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVector>

namespace {
const int shadowMargin = 10;
const int panelRadius = 5;
const int shadowPad = 8;
const qreal shadowBlur = shadowPad;
const QColor shadowColor(0, 0, 0, 178);
} // namespace

// Qt's own blur, the one its drop-shadow effect uses (exported by QtWidgets).
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality,
                                bool alphaOnly, int transposed = 0);

namespace {

// The shadow QGraphicsDropShadowEffect would draw around a rounded panel,
// made the same way (same blur, colour and padding) but once, and for a small
// panel only: its corners and middle row and column are drawn as a 9-patch.
// The effect re-rendered and re-blurred the whole panel on every paint, the
// largest single cost of showing the login window.
const int shadowCorner = 3 * shadowPad + panelRadius; // beyond the reach of the blur

QImage panelShadow(const QSize &panel)
{
    QImage shape(panel + QSize(2 * shadowPad, 2 * shadowPad), QImage::Format_ARGB32_Premultiplied);
    shape.fill(0);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(QPointF(shadowPad, shadowPad), QSizeF(panel)), panelRadius,
                          panelRadius);
    }
    QImage blurred(shape.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.fill(0);
    {
        QPainter p(&blurred);
        qt_blurImage(&p, shape, shadowBlur, false, true);
    }
    QPainter p(&blurred);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(blurred.rect(), shadowColor);
    return blurred;
}

// The framed dialogs open over a window, the uppermost last.
QList<QPointer<NDialog>> &openCovers()
{
    static QList<QPointer<NDialog>> covers;
    return covers;
}

NDialog *uppermostCover(const QWidget *window)
{
    for (int i = openCovers().size() - 1; i >= 0; --i) {
        NDialog *cover = openCovers().at(i);
        if (cover && cover->window() == window)
            return cover;
    }
    return nullptr;
}

// The dialog laid over the window that holds w, if any.
QDialog *coverHolding(QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto *dialog = qobject_cast<QDialog *>(w))
            return dialog;
    return nullptr;
}

} // namespace

NDialog::NDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::NDialog), focusBefore(QApplication::focusWidget())
{
    ui->setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("NDialog"));
    setWindowFlags(Qt::FramelessWindowHint);

    topLevel = !coverParentOrMainWindow(this, parent);
    if (!topLevel)
        ui->frameTransparent->hide();

    // The English system name is longer than the Chinese one.
    if (AppGlobals::isEnglish())
        setStyleProperty(ui->labelName, "Text", "whiteBold16");

    ui->labelTitle->installEventFilter(this);
    ui->labelName->installEventFilter(this);
    ui->labelLogo->installEventFilter(this);
    // The close button is for the mouse: with the keyboard focus on it, the
    // Return or Space meant for the page would close the dialog (and the
    // station, over the login page). Escape closes it from the keyboard.
    ui->btnColse->setFocusPolicy(Qt::NoFocus);
    ui->btnColse->setAutoDefault(false);
    // The opening button's focus-out clears the page's default flags.
    if (qobject_cast<QPushButton *>(focusBefore))
        focusBefore->installEventFilter(this);
}

NDialog::~NDialog()
{
    // Destroyed while shown: QDialog hides it when this part is gone.
    disconnect(focusWatch);
    openCovers().removeAll(this);
    delete ui;
}

void NDialog::setContent(QWidget *page, const QString &title, bool fullWidth, bool fullHeight)
{
    // The field the page chose for the operator's first key; taking the page
    // in (a new parent) forgets it.
    QWidget *pageFocus = page->focusWidget();
    if (pageFocus == page || !page->isAncestorOf(pageFocus))
        pageFocus = nullptr;
    rememberDefaults(page);
    if (focusBefore)
        focusBefore->removeEventFilter(this);
    content = page;
    content->setParent(this);
    content->lower();
    ui->frameTransparent->lower();
    ui->labelTitle->setText(title);

    const int titleHeight = ui->labelTitle->height();
    if (!topLevel) {
        OverlayPlacement place =
            overlayPlacement(size(), content->size(), titleHeight, fullWidth, fullHeight);
        if (content->hasHeightForWidth()) {
            const int needed = content->heightForWidth(place.page.width());
            place = overlayPlacement(size(), QSize(place.page.width(), needed), titleHeight,
                                     fullWidth, fullHeight);
            // A page that does not fit the window it covers leaves it.
            if (place.page.height() < needed)
                leaveCover();
        }
        if (!topLevel) {
            content->resize(place.page);
            content->move(place.title.left(), place.title.top() + titleHeight);
            ui->labelTitle->setGeometry(place.title);
            ui->labelLogo->hide();
            ui->labelName->hide();
        }
    }
    if (topLevel) {
        const QSize page = windowModePageSize(content, titleHeight);
        content->resize(page);
        setUpWindowMode(page.width(), page.height(), title);
    }
    placeAroundTitle();
    content->show();
    lastKeys = firstKeyTarget(pageFocus);
    lastKeys->setFocus(Qt::OtherFocusReason);
    // A page that is a dialog itself (it rejects on Escape) ends its frame.
    if (auto *pageDialog = qobject_cast<QDialog *>(content))
        connect(pageDialog, &QDialog::finished, this, &QDialog::done);
}

QWidget *NDialog::firstKeyTarget(QWidget *chosen) const
{
    if (chosen)
        return chosen;
    // The page's first field in its tab order, else its default button.
    for (QWidget *w = content->nextInFocusChain(); w != content; w = w->nextInFocusChain()) {
        if (!content->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(content) ||
            (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        // Buttons and link labels take focus too, but no typed text.
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w) &&
            !w->property("readOnly").toBool())
            return w;
    }
    if (QPushButton *button = pageDefault())
        return button;
    return content;
}

void NDialog::rememberDefaults(QWidget *root)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->isDefault() && button != ui->btnColse && !pageDefaults.contains(button))
            pageDefaults << button;
}

QPushButton *NDialog::pageDefault() const
{
    for (const QPointer<QPushButton> &button : pageDefaults)
        if (button && button->isVisibleTo(content))
            return button;
    return nullptr;
}

void NDialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        if (QPushButton *button = pageDefault()) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void NDialog::leaveCover()
{
    setParent(parentWidget(), windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    topLevel = true;
    ui->frameTransparent->show();
}

QScreen *NDialog::shownScreen() const
{
    const QWidget *over = parentWidget() ? parentWidget()->window() : this;
    QScreen *screen = QGuiApplication::screenAt(over->geometry().center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

QSize NDialog::windowModePageSize(QWidget *page, int titleHeight) const
{
    // The page as it is, inside the screen; a page whose height follows its
    // width (a message) takes what its text needs.
    const QSize room = shownScreen()->availableGeometry().size() -
                       QSize(2 * shadowMargin, 2 * shadowMargin + titleHeight);
    const int width = qMin(page->width(), room.width());
    const int height = page->hasHeightForWidth() ? page->heightForWidth(width) : page->height();
    return QSize(width, qMin(height, room.height()));
}

void NDialog::setUpWindowMode(int width, int height, const QString &title)
{
    const int titleHeight = ui->labelTitle->height();
    const QRect available = shownScreen()->availableGeometry();
    setGeometry(windowModeGeometry(available.size(), QSize(width, height), titleHeight)
                    .translated(available.topLeft()));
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
    // Before the first show a plain property is enough; repolishing the
    // dialog would restyle every page widget under it once more.
    if (testAttribute(Qt::WA_WState_Polished))
        setStyleProperty(this, "BG", QString());
    else
        setProperty("BG", QString());
    if (translucentWindowsSupported()) {
        setAttribute(Qt::WA_TranslucentBackground);
        shadowRect = panel.adjusted(-shadowPad, -shadowPad, shadowPad, shadowPad);
        const int templateSide = 2 * (shadowCorner - shadowPad) + 1; // corners and one middle line
        shadow = panelShadow(panel.size().boundedTo(QSize(templateSide, templateSide)));
        update();
    } else {
        // Without a compositor transparent pixels would show black: clip the
        // window to its panel instead of drawing a shadow.
        setMask(roundedRegion(panel, panelRadius));
    }
}

void NDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (shadow.isNull())
        return;
    // A 9-patch: the template's corners as made, its middle row and column
    // stretched; a side the template already spans whole is drawn as it is.
    struct Span {
        int from, size, to, length;
    };
    auto spans = [](int templateSize, int start, int length) {
        if (templateSize >= length)
            return QVector<Span>{{0, templateSize, start, templateSize}};
        return QVector<Span>{{0, shadowCorner, start, shadowCorner},
                             {shadowCorner, 1, start + shadowCorner, length - 2 * shadowCorner},
                             {templateSize - shadowCorner, shadowCorner,
                              start + length - shadowCorner, shadowCorner}};
    };
    QPainter p(this);
    for (const Span &x : spans(shadow.width(), shadowRect.left(), shadowRect.width()))
        for (const Span &y : spans(shadow.height(), shadowRect.top(), shadowRect.height()))
            p.drawImage(QRect(x.to, y.to, x.length, y.length), shadow,
                        QRect(x.from, y.from, x.size, y.size));
}

void NDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (topLevel || focusWatch)
        return;
    openCovers().append(this);
    focusWatch = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget *, QWidget *now) { keepKeys(now); });
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() == window() && !isAncestorOf(focused))
        takeKeysBack();
}

void NDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    disconnect(focusWatch);
    focusWatch = QMetaObject::Connection();
    openCovers().removeAll(this);
    // The keys go back where they were, unless a dialog still open below
    // this one does not hold that place: then to that dialog.
    NDialog *below = uppermostCover(window());
    if (focusBefore && !isAncestorOf(focusBefore) && focusBefore->isVisible() &&
        focusBefore->isEnabled() && (!below || below->isAncestorOf(focusBefore)))
        focusBefore->setFocus(Qt::OtherFocusReason);
    else if (below)
        below->takeKeysBack();
}

void NDialog::keepKeys(QWidget *now)
{
    if (!now || uppermostCover(window()) != this)
        return;
    if (isAncestorOf(now)) {
        QWidget *frame = now;
        while (frame != this && !qobject_cast<NDialog *>(frame))
            frame = frame->parentWidget();
        // Not the keys of a dialog being made inside this one.
        if (frame == this)
            lastKeys = now;
        return;
    }
    // A window of its own (a chooser, a menu) takes the keys while it is
    // open, and so does a notice laid over this dialog or one being made.
    if (now->window() != window())
        return;
    QDialog *over = coverHolding(now);
    auto *overCover = qobject_cast<NDialog *>(over);
    if (over && !(overCover && openCovers().contains(overCover)))
        return;
    takeKeysBack();
}

void NDialog::takeKeysBack()
{
    QWidget *target = lastKeys;
    if (!target || !isAncestorOf(target) || !target->isVisible() || !target->isEnabled())
        target = content ? firstKeyTarget(nullptr) : this;
    target->setFocus(Qt::OtherFocusReason);
}

bool NDialog::takesKeys(const QWidget *w) const
{
    return w->isVisible() && w->isEnabled() && !w->focusProxy() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QWidget *NDialog::nextKeyTarget(QWidget *from, bool next) const
{
    for (QWidget *w = from;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (isAncestorOf(w) && takesKeys(w))
            return w;
    }
}

// Tab and Backtab go round the dialog's own controls, never to the window
// behind it. A control hidden or disabled under the keys (a button that
// gives way to another once its dialog has done its work) hands them to the
// page's default button, not to its neighbour in the chain, also in a
// dialog that is a window of its own.
bool NDialog::focusNextPrevChild(bool next)
{
    if (!isVisible() || !content)
        return QDialog::focusNextPrevChild(next);
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) && (!focused->isVisible() || !focused->isEnabled())) {
        keysWhenGivenWay()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (topLevel)
        return QDialog::focusNextPrevChild(next);
    QWidget *from = focused && isAncestorOf(focused) ? focused : this;
    if (QWidget *target = nextKeyTarget(from, next))
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The page's default button, where it has one the keys can reach.
QWidget *NDialog::keysWhenGivenWay() const
{
    QPushButton *button = pageDefault();
    return button && button->isEnabled() ? button : firstKeyTarget(nullptr);
}

void NDialog::giveKeysAfterChooser(QWidget *opener, QWidget *filled)
{
    QWidget *target = filled;
    if (!target || !target->isVisible() || !target->isEnabled()) {
        NDialog *frame = nullptr;
        for (QWidget *w = opener; w && !frame; w = w->parentWidget())
            frame = qobject_cast<NDialog *>(w);
        if (!frame || !frame->content)
            return;
        target = frame->keysWhenGivenWay();
    }
    target->setFocus(Qt::OtherFocusReason);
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
    if (watched == focusBefore && event->type() == QEvent::FocusOut)
        rememberDefaults(this);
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
