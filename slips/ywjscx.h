#pragma once

#include "slips/slipreturn.h"
#include "slips/slipstatus.h"

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;

// "业务结束状态查询(产品归还管理)": winding up rentals. Besides the ended flag
// of the ticked slips, the goods of ticked slips go back into stock
// (spSkinButton1) or out again (spSkinButton6); the operator types per line
// how many pieces came back (归还数量), and the data module prices the rest as
// damage. A slip shown whose goods are not back yet has its untouched lines
// taken as completely returned. While the window is open CompensationMode
// is 1.
class TFormywjscx : public SlipStatusList
{
    Q_OBJECT

public:
    TFormywjscx();
    ~TFormywjscx() override;

    QComboBox *ComboBox2;           // 是否入库了
    QPushButton *spSkinButton1;     // 钩选好的记录自动入库(归还)
    QPushButton *spSkinButton6;     // 钩选好的记录入库取消
    QProgressBar *pgg1;
    QLabel *Label1;                 // the hint in red
    QMenu *PopupMenu1;
    QAction *N1;                    // 导出其他费用

protected:
    void restrictStatus(DataSet &headers) const override;
    void showingSlip(const DataSet &headers) override;
    void exportGrid(DataGrid *grid) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool postLine();
    void DBGrid2CellClick();
    void spSkinButton1Click();
    void spSkinButton6Click();
    // Puts back (or cancels) the ticked slips listed as not put back (or put back).
    void moveTicked(bool putBack);

    std::optional<ReturnedLineGuard> m_lineGuard;
};

// The open window; null otherwise.
extern TFormywjscx *Formywjscx;
