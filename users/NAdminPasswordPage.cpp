/*
 * Builds a small password prompt in code, without a form, and reports success to its host dialog
 * only when the administrator's password matches. The confirm button and the Return key in the
 * field both lead to confirm(). A wrong password leaves the prompt open with a message, while
 * Cancel closes it as not accepted.
 */
#include "users/NAdminPasswordPage.h"

#include "common/GlobalHelpers.h"
#include "nControls/HostDialog.h"
#include "users/FieldMark.h"
#include "users/UserAccounts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The parent owns the returned button, so the caller does not delete it.
QPushButton *makeButton(const QString &text, const char *style, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFixedSize(80, 28);
    button->setCursor(Qt::PointingHandCursor);
    setStyleProperty(button, "Btn", QString::fromLatin1(style));
    return button;
}

} // namespace

// Both members are created as children of the page, so Qt deletes them with it and no destructor
// is needed.
NAdminPasswordPage::NAdminPasswordPage(QWidget *parent)
    : QFrame(parent), editPassword(new QLineEdit(this)), labelErrorText(new QLabel(this))
{
    setObjectName(QStringLiteral("NAdminPasswordPage"));
    setStyleProperty(this, "BG", QStringLiteral("whiteSub"));
    resize(400, 200);

    auto *prompt = new QLabel(tr("添加账号需要管理员密码："), this);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    editPassword->setEchoMode(QLineEdit::Password);
    editPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    editPassword->setContextMenuPolicy(Qt::NoContextMenu);
    editPassword->setFixedHeight(28);
    labelErrorText->setObjectName(QStringLiteral("labelErrorText"));
    labelErrorText->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    QPushButton *confirmButton = makeButton(tr("确定"), "green", this);
    confirmButton->setObjectName(QStringLiteral("btnConfirm"));
    confirmButton->setDefault(true);
    QPushButton *cancelButton = makeButton(tr("取消"), "whiteBlack", this);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));

    // The row has no parent until addLayout puts it into the grid, which then owns it; the
    // stretches at both ends keep the buttons centred.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addSpacing(20);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(30, 24, 30, 20);
    grid->addWidget(prompt, 0, 0);
    grid->addWidget(editPassword, 1, 0);
    grid->addWidget(labelErrorText, 2, 0);
    grid->addLayout(buttons, 3, 0);

    connect(confirmButton, &QPushButton::clicked, this, &NAdminPasswordPage::confirm);
    connect(editPassword, &QLineEdit::returnPressed, this, &NAdminPasswordPage::confirm);
    connect(cancelButton, &QPushButton::clicked, this, [this] { closeHostDialog(this, false); });
    // textEdited fires for the user's typing but not for setText, so the mark and the message go
    // with the first correction.
    connect(editPassword, &QLineEdit::textEdited, this, [this] {
        clearFieldMark(editPassword);
        labelErrorText->clear();
    });
    editPassword->setFocus();
}

void NAdminPasswordPage::confirm()
{
    // After a failure the typed text stays in the field, so it can be corrected rather than typed
    // again.
    if (!UserAccounts::checkAdminPassword(editPassword->text())) {
        markField(editPassword);
        labelErrorText->setText(tr("管理员密码错误"));
        return;
    }
    closeHostDialog(this, true);
}
