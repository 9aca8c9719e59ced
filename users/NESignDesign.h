#pragma once

#include <QFrame>
#include <QImage>

class NGraphicsScene;

namespace Ui {
class NESignDesign;
}

// The signature designer: draw a new signature with pen and rubber, or move
// and zoom an existing picture. The result is a transparent 384 × 144 picture.
class NESignDesign : public QFrame {
    Q_OBJECT

public:
    explicit NESignDesign(QWidget *parent = nullptr);
    ~NESignDesign() override;

    void startDesign();
    void editPicture(const QImage &picture);
    QImage renderPicture() const;

    NGraphicsScene *scene() const { return designScene; }

private slots:
    void on_btnOk_clicked();
    void on_btnCancelEdit_clicked();
    void on_btnClear_clicked();
    void on_btnPen_clicked();
    void on_btnRubber_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::NESignDesign *ui;
    NGraphicsScene *designScene;
};
