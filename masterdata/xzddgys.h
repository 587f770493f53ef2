#pragma once

#include "masterdata/mastereditor.h"

// "编辑供应商": adds a supplier to dd_gysmcb or changes one (see MasterEditor
// for how callers set it up). The phone may stay empty. Every save re-opens
// qgyscx, the supplier list's dataset, whoever opened the editor.
class TFormxzddgys : public MasterEditor
{
    Q_OBJECT

public:
    explicit TFormxzddgys(QWidget *owner = nullptr);
    ~TFormxzddgys() override;

protected:
    void prepare(MasterRecordSave &record) override;
};

// The editor while a caller holds it; null otherwise.
extern TFormxzddgys *Formxzddgys;
