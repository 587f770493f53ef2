#pragma once

#include "masterdata/smalldialog.h"

class QComboBox;
class QLineEdit;

// "调拨修改": the quantity and unit of one line of the transfer editor. The
// editor fills it from the current line and reads it back after "确定"; the
// line's remark, dates and batch number ride along in fields never shown.
class TFormdbxg : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFormdbxg(QWidget *owner = nullptr);
    ~TFormdbxg() override;

    QLineEdit *Edit6;          // 商品编号, read-only
    QLineEdit *Edit7;          // 商品名称, read-only
    QLineEdit *Edit8;          // 型号规格, read-only
    QComboBox *ComboBox1;      // 单位, the unit list or typed
    QLineEdit *Edit12;         // 数量
    // Carried, never shown.
    QLineEdit *Edit15;         // sccj
    QLineEdit *Edit2;          // scrq
    QLineEdit *eyxrq;          // yxrq
    QLineEdit *eph;            // ph
};

// The dialog while the editor shows it; null otherwise.
extern TFormdbxg *Formdbxg;
