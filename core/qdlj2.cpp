/*
 * Adds a hint line to the folder picker and publishes the dialog through Formqdlj2 while it lives.
 */
#include "core/qdlj2.h"

#include <QGridLayout>
#include <QLabel>

TFormqdlj2 *Formqdlj2 = nullptr;

TFormqdlj2::TFormqdlj2(const QString &folder, QWidget *owner)
    : FolderPickerForm(QStringLiteral("自动备份路径选择"), folder, owner)
{
    Label1 = new QLabel(QStringLiteral("提示：双击左上边的列表可以选择备份路径！"), this);
    Label1->setObjectName("Label1");
    m_layout->addWidget(Label1, 3, 0, 1, 2);
    resize(640, 440);
    Formqdlj2 = this;
}

TFormqdlj2::~TFormqdlj2()
{
    // An older picker being destroyed must not clear a newer one's pointer.
    if (Formqdlj2 == this)
        Formqdlj2 = nullptr;
}
