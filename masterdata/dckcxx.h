#pragma once

#include "masterdata/masterlookup.h"

#include <functional>
#include <optional>

class DataGrid;
class PictureView;
class QComboBox;
class QLineEdit;
class QPushButton;

// "设备资料查询": the stock-row lookup over qdckc. Each row is one stock row of
// dd_kcb (a goods item in one warehouse) with its goods row of dd_spmcb, so
// goods without a stock row are not offered. The operator narrows the list by
// a search text, a warehouse and a goods category and picks one row; the
// picture of the clicked row's goods shows at the right.
//
// Callers fill qdckc (SearchStockRows, or a statement of their own over the
// same join delivering every column they read) and use LookUpStockRow.
class TFormdckcxx : public MasterLookupDialog
{
    Q_OBJECT

public:
    explicit TFormdckcxx(QWidget *owner = nullptr);
    ~TFormdckcxx() override;

    QPushButton *BitBtn1;    // 确定
    QPushButton *BitBtn2;    // 取消
    QLineEdit *Edit1;        // 输入商品编号名称或规格
    QComboBox *ComboBox1;    // 仓库名称: 所有, then every warehouse
    QPushButton *BitBtn3;    // 查询
    QPushButton *BitBtn8;    // 树型展开
    QPushButton *BitBtn4;    // 树型收缩
    DataGrid *dbgrid1;
    PictureView *image88;    // the clicked row's goods picture

    void choose() override;

protected:
    void search() override;
    void treeClicked() override;
    void showEvent(QShowEvent *event) override;

private:
    void fillWarehouses();
};

// The dialog while a caller holds it; null otherwise.
extern TFormdckcxx *Formdckcxx;

// Every warehouse, in the warehouse choice of the stock-row lookup.
extern const QString AllWarehouses;   // "所有"

// How SearchStockRows orders its rows.
enum class StockRowOrder
{
    Goods,       // goods code and name
    Warehouse    // warehouse, then goods code and name
};

// Fills qdckc with the stock rows whose goods match the text (the code by its
// beginning; name, model, batch number or pinyin initials anywhere),
// of one warehouse unless it is AllWarehouses, and of the goods filed in the
// category `categoryId` or below it when one is given; in `order`. Delivers xsdj, lb, ckmc, spbh, jhdj, spmc, xhgg, dw, kcsl, the
// stock value expr1001 (kcsl × jhdj), kczt, sx, xx, qx, qxdw, scrq, yxrq, ph,
// pzwh and cd.
void SearchStockRows(const QString &text, const QString &warehouse = AllWarehouses,
                     std::optional<int> categoryId = std::nullopt, StockRowOrder order = StockRowOrder::Goods);

// Takes one stock row from what qdckc holds: no row ends it without a dialog;
// otherwise the lookup, owned by `owner`, is shown (for a single row too) and
// `take` reads the chosen row of qdckc. qdckc is closed afterwards.
LookupOutcome LookUpStockRow(QWidget *owner, const std::function<void(const DataSet &)> &take);
