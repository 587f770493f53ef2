/*
 * Builds a fixed help dialog with a bold title, a few lines of advice and one button that closes
 * it.
 */
#include "core/zxbz.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormzxbz::TFormzxbz(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("在线技术支持"));

    auto *title = new QLabel(QStringLiteral("澄禾演出服装出租租赁管理软件"), this);
    QFont font = title->font();
    font.setBold(true);
    // Relative to the default font, so a 9 point default gives an 11 point title.
    font.setPointSize(font.pointSize() + 2);
    title->setFont(font);

    auto *text = new QLabel(QStringLiteral(
        "使用中遇到问题时：\n"
        "1. 先查看“帮助”菜单中的“软件使用说明”；\n"
        "2. 登录时提示数据库连接不对，请确认数据库服务器已开启，并核对服务器电脑名称或IP；\n"
        "3. 仍不能解决的，请与为您安装本软件的技术支持人员联系，并说明出现问题时的操作和提示信息。"),
        this);
    // Long lines break at the dialog's width, which setMinimumWidth keeps at 420 or more.
    text->setWordWrap(true);
    text->setObjectName("Label1");

    auto *buttons = new QDialogButtonBox(this);
    // AcceptRole makes the button box emit accepted, which closes the dialog.
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("BitBtn1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}
