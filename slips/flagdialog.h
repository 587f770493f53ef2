#pragma once

#include "masterdata/smalldialog.h"

class QComboBox;

// The dialog of a status window that sets one flag of the ticked slips: "是"
// or "否" in ComboBox1, nothing chosen at first; 确定 gives 6, 取消 7.
class SlipFlagDialog : public SmallDialog
{
    Q_OBJECT

public:
    QComboBox *ComboBox1;

protected:
    SlipFlagDialog(const QString &caption, const QString &label, QWidget *owner);
};
