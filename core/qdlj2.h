#pragma once

#include "core/folderpicker.h"

class QLabel;

// "自动备份路径选择": picks the folder of the automatic backup made at every exit.
class TFormqdlj2 : public FolderPickerForm
{
    Q_OBJECT

public:
    explicit TFormqdlj2(const QString &folder, QWidget *owner = nullptr);
    ~TFormqdlj2() override;

    QLabel *Label1;   // the hint
};

// The picker while it exists; null otherwise.
extern TFormqdlj2 *Formqdlj2;
