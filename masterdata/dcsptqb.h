#pragma once

#include "masterdata/masterlookup.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

#include <functional>

class DataGrid;
class PictureView;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "商品资料查询": the goods lookup over qspcx, with the goods category tree,
// the picture of the clicked goods item and a tick column (sfxz) by which the
// operator marks several goods at once. The ticks are kept by goods code in
// the dialog, on this PC only, never in the shared goods table, and shown in
// the rows of qspcx as they are read: the list reads a first screen and the
// rest as the operator scrolls. The dialog starts without any tick, 查询
// clears them, a category click keeps them for the goods listed again.
//
// Callers fill qspcx (SearchGoods) and use LookUpGoods to take one goods item
// or PickSeveralGoods to take the ticked ones; either may hide a column before
// the dialog shows (dbgrid3->setColumnHidden("xsdj", true)).
class TFormdcsptqb : public MasterLookupDialog
{
    Q_OBJECT

public:
    explicit TFormdcsptqb(QWidget *owner = nullptr);
    ~TFormdcsptqb() override;

    QPushButton *BitBtn5;    // 选择
    QPushButton *BitBtn6;    // 取消
    QLineEdit *Edit1;        // 输入商品编号名称或助记符
    QPushButton *BitBtn7;    // 查询
    QCheckBox *cb1;          // 全选
    QPushButton *BitBtn8;    // 树型展开
    QPushButton *BitBtn3;    // 树型收缩
    DataGrid *dbgrid3;
    PictureView *image88;    // the clicked goods item's picture

    // The ticked rows of the list, in the list's order, each as its fields by name.
    QList<QVariantMap> tickedRows();

    void choose() override;

protected:
    void search() override;
    void enterInGrid() override;
    void treeClicked() override;
    void showEvent(QShowEvent *event) override;

private:
    void cb1Click(bool checked);
    void storePendingTick();
    void keepTick(const QString &code, bool ticked);
    void setTick(bool ticked);
    void applyTicks();

    QSet<QString> m_ticked;   // codes of the goods ticked
};

// The dialog while a caller holds it; null otherwise.
extern TFormdcsptqb *Formdcsptqb;

// The callers' goods search into qspcx: the code by its beginning, the name,
// pinyin initials or model anywhere, ordered by code and name. An
// empty text finds every goods item.
void SearchGoods(const QString &text);

using GoodsLookupPreset = std::function<void(TFormdcsptqb &)>;

// Takes one goods item from what qspcx holds: no row ends it without a dialog;
// otherwise the lookup, owned by `owner`, is shown (for a single row too) and
// `take` reads the chosen row of qspcx. qspcx is closed afterwards.
LookupOutcome LookUpGoods(QWidget *owner, const GoodsLookupPreset &preset,
                          const std::function<void(const DataSet &)> &take);

struct GoodsPicks
{
    LookupOutcome outcome;
    QList<QVariantMap> rows;   // the ticked goods when Taken, in the list's order
};

// Takes the ticked goods from what qspcx holds: no row ends it without a
// dialog (NoMatch); cancelling gives NotTaken, and so does choosing without a
// tick, after "至少要钩先一条记录！". qspcx is closed afterwards.
GoodsPicks PickSeveralGoods(QWidget *owner, const GoodsLookupPreset &preset = {});
