/*
 * Lists rental slips by settled state and by payment, and lets the settled flag of ticked slips be
 * set. settledKind supplies captions, columns, the flag, its dialog and the exporter, and
 * SlipStatusList does the querying and showing. The class itself adds three radio buttons, whose
 * state restrictStatus turns into a payment condition when a header query is built. Choosing a
 * button does not query; it closes the shared slip dataset, so old rows do not stand under a new
 * choice.
 */
#include "slips/ywjscxz.h"

#include "core/CommonFuncs.h"
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "platform/db/dataset.h"
#include "slips/sfjstsz.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

TFormywjscxz *Formywjscxz = nullptr;

namespace {

// Runs before the base constructor, so it must not depend on the window. The lambdas it stores are
// called later and therefore capture nothing.
SlipStatusKind settledKind()
{
    const auto shown = [](const char *field, const QString &title, int width) {
        return StatusColumn(field, title, width);
    };
    SlipStatusKind kind;
    kind.list = SlipStatusListKind(QStringLiteral("业务单据是否结算状态查询"), QStringLiteral("业务单明细列表"),
                                   QStringLiteral("登记日期从"));
    kind.list.feeMenu = false;
    // Takes the dataset from the grid it is handed, so one exporter serves whichever list is
    // exported, with that grid's own columns.
    kind.list.exporter = [](DataGrid *grid) { ExportDataSetToXls(*grid->dataSet(), *grid); };
    kind.flagLabel = QStringLiteral("是否结算");
    kind.flag = SlipFlag::Settled;
    kind.setCaption = QStringLiteral("结算状态设置");
    kind.list.headerColumns = {
        {.field = "sfxz", .title = QStringLiteral("选择"), .width = 40, .checkBox = true},
        shown("jszt", QStringLiteral("是否结算"), 60),
        ShowDocNosWhole(shown("xsdh", QStringLiteral("业务单号"), 135), "CK", 4),
        shown("khbh", QStringLiteral("客户编号"), 80),
        shown("khmc", QStringLiteral("客户名称"), 140),
        shown("lxr", QStringLiteral("联系人"), 70),
        shown("sffy", QStringLiteral("是否会员"), 60),
        shown("fydj", QStringLiteral("会员等级"), 70),
        shown("zk", QStringLiteral("会员打几折"), 70),
        shown("xmmc", QStringLiteral("项目名称"), 140),
        shown("xmdz", QStringLiteral("项目地址"), 140),
        shown("xmfzr", QStringLiteral("项目负责人"), 80),
        shown("xmfzrdh", QStringLiteral("项目负责人电话"), 100),
        shown("ksrq", QStringLiteral("租赁开始日期"), 120),
        shown("jsrq", QStringLiteral("租赁结束日期"), 120),
        shown("ts", QStringLiteral("天数"), 50),
        shown("zllb", QStringLiteral("租赁项目类别"), 100),
        shown("dzje", QStringLiteral("不含税金额合计"), 100),
        shown("yhje", QStringLiteral("优惠金额"), 80),
        shown("yhhje", QStringLiteral("优惠后金额"), 90),
        shown("djje", QStringLiteral("定金金额"), 80),
        shown("slz", QStringLiteral("税率"), 50),
        shown("se", QStringLiteral("税额"), 80),
        shown("jshjje", QStringLiteral("含税合计金额"), 100),
        shown("hjyskje", QStringLiteral("合计应收款金额"), 100),
        shown("yfkje", QStringLiteral("已收款金额"), 90),
        shown("wfkje", QStringLiteral("未收款金额"), 90),
        shown("drq", QStringLiteral("登记日期"), 120),
        shown("bzsm", QStringLiteral("备注说明"), 160),
    };
    kind.list.lineColumns = {
        ShowDocNosWhole(shown("xsdh", QStringLiteral("业务单号"), 135), "CK", 4),
        shown("spbh", QStringLiteral("设备编号"), 80),
        shown("spmc", QStringLiteral("设备名称"), 140),
        shown("xhgg", QStringLiteral("型号规格"), 90),
        shown("dw", QStringLiteral("单位"), 50),
        shown("sl", QStringLiteral("数量"), 60),
        shown("dj", QStringLiteral("租赁单价/天"), 80),
        shown("ts", QStringLiteral("天数"), 50),
        shown("je", QStringLiteral("金额"), 90),
    };
    kind.list.feeColumns = {
        shown("fymc", QStringLiteral("其他费用名称"), 200),
        shown("je", QStringLiteral("金额"), 90),
        shown("bzsm", QStringLiteral("备注"), 240),
    };
    // Each call creates a new dialog for the given owner; the description holds just the recipe,
    // not a dialog.
    kind.flagDialog = [](QWidget *owner) { return new TFormsfjstsz(owner); };
    return kind;
}

}

TFormywjscxz::TFormywjscxz()
    : SlipStatusList(settledKind(), nullptr)
{
    // Makes one payment choice. The buttons share GroupBox1 as parent, which makes Qt treat them
    // as mutually exclusive.
    auto radio = [this](const char *name, const QString &caption) {
        auto *button = new QRadioButton(caption, GroupBox1);
        button->setObjectName(name);
        // Inserting at count minus one keeps the last item of the row last. With 4 items the first
        // button goes to index 3, the next to index 4, so they stand in the order they are made.
        statusFilters()->insertWidget(statusFilters()->count() - 1, button);
        // The slip grid empties until the next query; lines and fees stay.
        connect(button, &QRadioButton::clicked, this, [] { dbhouse->qckhzcx->close(); });
        return button;
    };
    rbb1 = radio("rbb1", QStringLiteral("所有"));
    rbb2 = radio("rbb2", QStringLiteral("已付清"));
    rbb3 = radio("rbb3", QStringLiteral("未付清"));
    // Checking by code emits toggled but not clicked, so this default leaves the slip dataset
    // alone.
    rbb1->setChecked(true);
    Formywjscxz = this;
}

TFormywjscxz::~TFormywjscxz()
{
    // Cleared only while it still points here, so deleting an old window does not hide a newer
    // one.
    if (Formywjscxz == this)
        Formywjscxz = nullptr;
}

void TFormywjscxz::restrictStatus(DataSet &headers) const
{
    // Reads the buttons at query time. With neither rbb2 nor rbb3 checked the filter is All, which
    // is also the state at opening.
    RestrictByPayment(headers, rbb2->isChecked()   ? PaymentFilter::Paid
                               : rbb3->isChecked() ? PaymentFilter::Unpaid
                                                   : PaymentFilter::All);
}
