#pragma once

#include "core/folderpicker.h"

// "确定路径": picks the folder the backup window copies into.
class Tqdljfm : public FolderPickerForm
{
    Q_OBJECT

public:
    explicit Tqdljfm(const QString &folder, QWidget *owner = nullptr);
    ~Tqdljfm() override;
};

// The picker while it exists; null otherwise.
extern Tqdljfm *qdljfm;
