#include "users/NESignDesign.h"
#include "ui_NESignDesign.h"

#include "nControls/HostDialog.h"
#include "users/NGraphicsScene.h"

#include <QPainter>
#include <QScrollBar>

namespace {

// The size of a signature picture, and of the view it is drawn in.
const QSize pictureSize(384, 144);

} // namespace

NESignDesign::NESignDesign(QWidget *parent) : QFrame(parent), ui(new Ui::NESignDesign)
{
    ui->setupUi(this);
    designScene = new NGraphicsScene(size());
    ui->graphicsView->setScene(designScene);
    // The view shows the scene from its origin, where the picture starts.
    ui->graphicsView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->graphicsView->setRenderHint(QPainter::Antialiasing);
    ui->btnOk->setDefault(true);
}

NESignDesign::~NESignDesign()
{
    ui->graphicsView->setScene(nullptr);
    delete designScene;
    delete ui;
}

void NESignDesign::startDesign()
{
    ui->labelPrompt->hide();
    ui->graphicsView->setCursor(Qt::CrossCursor);
    designScene->newCanvas();
}

void NESignDesign::editPicture(const QImage &picture)
{
    ui->btnPen->hide();
    ui->btnRubber->hide();
    ui->btnClear->hide();
    ui->graphicsView->setCursor(Qt::OpenHandCursor);
    designScene->showPicture(QPixmap::fromImage(picture));
}

QImage NESignDesign::renderPicture() const
{
    QImage picture(pictureSize, QImage::Format_ARGB32);
    picture.fill(0);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scene's own area from its origin, one to one: a picture edited
    // without moving it comes out unchanged, however often it is edited.
    const QRectF area(QPointF(0, 0), QSizeF(pictureSize));
    designScene->render(&painter, area, area, Qt::IgnoreAspectRatio);
    return picture;
}

void NESignDesign::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The view shows the scene from its origin over the picture's whole
    // size (the view's own size, not its viewport inside the outline):
    // what is drawn where the operator sees it lands at the same place in
    // the picture.
    ui->graphicsView->setSceneRect(QRectF(QPointF(0, 0), QSizeF(pictureSize)));
    // The outline leaves the viewport a little smaller than the picture: the
    // view stays at the picture's origin rather than centring on it.
    ui->graphicsView->horizontalScrollBar()->setValue(ui->graphicsView->horizontalScrollBar()->minimum());
    ui->graphicsView->verticalScrollBar()->setValue(ui->graphicsView->verticalScrollBar()->minimum());
}

void NESignDesign::on_btnOk_clicked()
{
    closeHostDialog(this, true);
}

void NESignDesign::on_btnCancelEdit_clicked()
{
    closeHostDialog(this, false);
}

void NESignDesign::on_btnClear_clicked()
{
    designScene->clearCanvas();
}

void NESignDesign::on_btnPen_clicked()
{
    ui->btnPen->setChecked(true);
    ui->btnRubber->setChecked(false);
    designScene->setPenTool();
}

void NESignDesign::on_btnRubber_clicked()
{
    ui->btnRubber->setChecked(true);
    ui->btnPen->setChecked(false);
    designScene->setRubberTool();
}
