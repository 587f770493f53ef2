/*
 * Sizes a FolderPickerForm and keeps qdljfm pointing at the newest one until its destruction.
 */
#include "core/qdlj.h"

Tqdljfm *qdljfm = nullptr;

Tqdljfm::Tqdljfm(const QString &folder, QWidget *owner)
    : FolderPickerForm(QStringLiteral("确定路径"), folder, owner)
{
    resize(520, 360);
    qdljfm = this;
}

Tqdljfm::~Tqdljfm()
{
    if (qdljfm == this)
        qdljfm = nullptr;
}
