#include "core/schema.h"

using Schema::Column;
using Schema::Kind;
using Schema::Store;
using Schema::Table;

namespace {

using Columns = QList<Column>;

Columns of(Kind kind, const QStringList &names)
{
    Columns columns;
    for (const QString &name : names)
        columns.append(Column{name, kind, {}});
    return columns;
}

Columns text(const QStringList &names) { return of(Kind::Text, names); }
Columns number(const QStringList &names) { return of(Kind::Number, names); }
Columns integer(const QStringList &names) { return of(Kind::Integer, names); }
Columns dateTime(const QStringList &names) { return of(Kind::DateTime, names); }
Columns boolean(const QStringList &names) { return of(Kind::Boolean, names); }

// One column whose value a new row takes when the insert does not name it.
Columns defaulted(const QString &name, Kind kind, const QVariant &value)
{
    return {Column{name, kind, value}};
}

const Columns autoId = {Column{"iid", Kind::AutoId, {}}};

// The category a master record is filed under and that category's ancestors.
const QStringList categoryIds = {"jiid", "fid", "fid2", "fid3", "fid4", "fid5", "fid6", "fid7", "fid8"};

Columns without(Columns columns, const QStringList &dropped)
{
    columns.removeIf([&](const Column &c) { return dropped.contains(c.name); });
    return columns;
}

// Business slip header. The save writes neither sfzdrk nor sfxz: a new slip
// is "not put back into stock" and unticked by the table's defaults.
Columns slipHeader()
{
    return autoId
        + text({"xsdh", "khbh", "khmc", "khdz", "lxr", "lxdh", "pyzjh", "ywy", "ckmc", "czy", "bzsm",
                "skfs", "ddbh", "ddzt", "htbh", "xslx", "sfwc", "jszt", "sffy", "fydj"})
        + defaulted("sfzdrk", Kind::Text, QStringLiteral("否"))
        + text({"yddjh", "zllb", "xmmc", "xmdz", "xmfzr", "xmfzrdh"})
        + number({"sl", "je", "ts", "dzje", "zk", "yhje", "yhhje", "slz", "se", "jshjje", "djje",
                  "hjyskje", "yfkje", "wfkje", "fyye", "jf", "llje", "thsl", "thje", "thllje"})
        + dateTime({"drq", "ksrq", "jsrq"})
        + defaulted("sfxz", Kind::Boolean, false);
}

// Business slip lines. The save writes none of the return columns: a new line
// has nothing given back and no damage until the status windows say so.
Columns slipLines()
{
    return autoId
        + text({"xsdh", "spbh", "spmc", "xhgg", "dw", "ph", "pzwh", "qxdw", "ckmc", "khbh", "khmc",
                "khdz", "lxr", "lxdh", "khpyzjh", "sppyzjh", "ywy", "czy", "bzsm", "skfs", "ddbh",
                "ddzt", "htbh", "xslx", "sfwc", "jszt", "sffy", "fydj", "yddjh"})
        + defaulted("sfsg", Kind::Text, QStringLiteral("否"))
        + number({"sl", "dj", "je", "ts", "jhdj"})
        + defaulted("ghsl", Kind::Number, 0.0)
        + defaulted("sfje", Kind::Number, 0.0)
        + number({"thsl", "thje"})
        + integer({"qx"})
        + dateTime({"drq", "scrq", "yxrq"})
        + boolean({"sfxz", "sfzx"});
}

// The columns a reservation does not have of a slip.
const QStringList slipOnlyHeader = {"hjyskje", "yfkje", "wfkje", "sfzdrk", "yddjh",
                                    "thsl", "thje", "thllje", "sfxz"};
const QStringList slipOnlyLines = {"ghsl", "sfje", "sfsg", "thsl", "thje", "yddjh", "sfxz"};

Columns reservationLines() { return without(slipLines(), slipOnlyLines); }

Columns fees()
{
    return autoId + text({"djh", "fymc", "bzsm"}) + number({"je"});
}

Columns attachedFiles(const QString &documentNumber)
{
    return autoId + text({documentNumber, "wjmc", "kzm", "wjpath", "czy", "bzsm"})
        + dateTime({"drq"}) + of(Kind::Blob, {"wj"});
}

Columns rentalCategoryLines()
{
    return autoId
        + text({"ddbh", "spbh", "spmc", "xhgg", "dw", "ph", "pzwh", "qxdw", "khbh", "khmc", "khdz",
                "lxr", "lxdh", "khpyzjh", "sppyzjh", "ywy", "czy", "bzsm", "ddzt", "htbh", "fkfs", "shfs"})
        + number({"ddsl", "dj", "ddje", "jhdj", "yjsl"})
        + integer({"qx"})
        + dateTime({"drq", "scrq", "yxrq", "yjrq"})
        + boolean({"sfxz", "sfzx"});
}

const QStringList stockInHeaderText = {"ddbh", "cgdh", "khbh", "khmc", "khdz", "lxr", "lxdh", "pyzjh",
                                       "ywy", "ckmc", "czy", "bzsm", "skfs", "ddzt", "htbh"};

Columns stockInLines()
{
    return autoId
        + text(stockInHeaderText)
        + text({"spbh", "spmc", "xhgg", "dw", "ph", "pzwh", "qxdw", "khpyzjh", "sppyzjh"})
        + number({"sl", "je", "se", "dj", "jhdj", "slz"})
        + integer({"qx"})
        + dateTime({"drq", "scrq", "yxrq"})
        + boolean({"sfzx"});
}

Columns transferLines()
{
    return autoId
        + text({"djh", "dcckmc", "drckmc", "sqdh", "spbh", "spmc", "xhgg", "dw", "ph", "pzwh", "sccj", "czy"})
        + number({"dbsl", "dbdj", "dbje"})
        + dateTime({"drq", "scrq", "yxrq"})
        + boolean({"sfzx"});
}

Columns categoryTree()
{
    return integer({"ID", "PID"}) + text({"Caption2", "kmh", "kmm"});
}

// An option list of the settings form: one entry per row.
Columns optionList()
{
    return autoId + text({"nr"});
}

const Columns printGroup = text({"zdjh"});

QList<Table> sharedTables()
{
    const Store S = Store::Shared;
    return {
        // Master data
        {"dd_khmcb", S,
         autoId
             + text({"khbh", "khmc", "khdz", "lxr", "lxdh", "czhm", "khyh", "gszh", "gssh", "bzsm", "pyzjh",
                     "zdkhbh", "lb", "sffy", "fydj"})
             + number({"zk", "ye", "jf"}) + integer(categoryIds),
         {{"khbh"}},
         // The login puts negative points back to zero without reading every customer;
         // the next automatic code is read from the end of its index.
         {{"jf"}, {"zdkhbh"}},
         {},
         {{"khmc", "iid"}}},
        {"dd_gysmcb", S,
         autoId
             + text({"gysbh", "gysmc", "gysdz", "lxr", "lxdh", "czhm", "khyh", "gszh", "gssh", "bzsm", "pyzjh",
                     "zdgysbh", "lb"})
             + integer(categoryIds),
         {{"gysbh"}},
         {{"zdgysbh"}},
         {},
         {{"gysmc", "iid"}}},
        {"dd_spmcb", S,
         autoId
             + text({"spbh", "spmc", "xhgg", "dw", "lb", "ph", "pzwh", "cd", "qxdw", "bzsm", "pyzjh", "zdspbh"})
             + number({"jhdj", "xsdj", "zxs", "zxdj", "zxjhdj", "dglsdj", "zxlsdj", "slz", "fydj"})
             + integer(categoryIds) + integer({"qx"}) + dateTime({"scrq", "yxrq"})
             + boolean({"sfxz", "sfzx"}),
         {{"spbh"}},
         // The stock view's order, and its order by name (a title click): the
         // first screen walks the goods in that order without sorting them all.
         // The automatic code's maximum is read from the end of its index.
         {{"lb", "spbh"}, {"spmc", "lb", "spbh"}, {"zdspbh"}},
         // A goods code typed into a line finds the goods by any part of these.
         {"spbh", "spmc", "xhgg", "pyzjh"},
         {{"spmc", "iid"}}},
        {"dd_sptpb", S, text({"spbh", "strpath", "bzsm"}), {}},
        // A new category takes the largest ID plus one; two PCs must not both get it.
        {"jf_qyb", S, categoryTree(), {{"ID"}}},
        {"jf_qybgys", S, categoryTree(), {{"ID"}}},
        {"jf_qybsp", S, categoryTree(), {{"ID"}}},
        // A save of an existing name updates that salesman.
        {"dd_ywyb", S, autoId + text({"xm", "lxdh", "sfzh", "addr"}), {{"xm"}}},
        {"dd_fydjb", S, autoId + text({"fydj"}) + number({"zk"}), {}},
        {"dd_fzb", S, autoId + text({"bz", "nr"}), {}},
        {"dd_ckmcb", S, autoId + text({"ckbh", "ckmc", "sfzck"}), {}},
        {"dd_yfgsmcb", S, text({"gsmc", "gsdz", "gsdh", "gscz", "gslxr", "gskhyh", "gszh", "gssh"}), {}},
        {"dd_jfcsb", S, number({"jfbl1", "jfbl2"}), {}},
        {"x_yeb", S, optionList(), {}},
        {"tb_skfsb", S, optionList(), {}},
        {"tb_ygxxb", S, optionList(), {}},
        {"tb_ggb", S, optionList(), {}},

        // Business slips
        {"dd_ckhzb", S, slipHeader(), {{"xsdh"}}, {{"sfwc", "jsrq"}, {"drq"}}},
        {"dd_ckmxb", S, slipLines(), {}, {{"xsdh"}, {"drq"}}},
        {"x_qtfyb", S, fees(), {}, {{"djh"}}},
        {"dd_ckwjb", S, attachedFiles("xsdh"), {}, {{"xsdh"}}},

        // Reservations and rental categories
        {"dd_ddhzb", S, without(slipHeader(), slipOnlyHeader), {{"xsdh"}}, {{"sfwc", "ksrq"}, {"drq"}}},
        {"dd_ddmxb", S, reservationLines(), {}, {{"xsdh"}}},
        {"x_qtfybdd", S, fees(), {}, {{"djh"}}},
        {"dd_hzb", S,
         autoId
             + text({"ddbh", "khbh", "khmc", "khdz", "lxr", "lxdh", "pyzjh", "ywy", "czy", "bzsm", "ddzt",
                     "htbh", "fkfs", "shfs"})
             + number({"ddsl", "ddje", "yfkje", "wfkje"}) + dateTime({"drq"}),
         {{"ddbh"}},
         // The editors list the categories by name.
         {{"khmc"}}},
        {"dd_mxb", S, rentalCategoryLines(), {}, {{"ddbh"}, {"khmc"}}},
        {"dd_wjb", S, attachedFiles("ddbh"), {}, {{"ddbh"}}},

        // Stock
        {"dd_kcb", S,
         autoId
             + text({"spbh", "spmc", "xhgg", "dw", "ckmc", "ph", "pzwh", "cd", "sppyzjh", "kczt"})
             + number({"kcsl", "dj", "kcje", "qcsl", "sx", "xx", "sxz", "xxz"})
             + dateTime({"scrq", "yxrq"}) + boolean({"sfxz"}),
         {{"spbh", "ckmc"}},
         {{"ckmc", "spbh"}},
         {"ph"}},
        {"dd_rkhzb", S,
         autoId + text(stockInHeaderText) + number({"sl", "je", "se", "yfkje", "wfkje"}) + dateTime({"drq"})
             + boolean({"sfxz"}),
         {{"ddbh"}}},
        {"dd_rkmxb", S, stockInLines(), {}, {{"ddbh"}}},
        {"dd_cghzb", S, text({"cgdh", "ddzt"}), {}},
        {"dd_cgmxb", S, text({"cgdh", "ddzt"}), {}},
        {"dd_dbhzb", S,
         autoId + text({"djh", "dcckmc", "drckmc", "sqdh", "czy", "bzsm"}) + number({"dbsl"}) + dateTime({"drq"}),
         {{"djh"}}},
        {"dd_dbmxb", S, transferLines(), {}, {{"djh"}}},
        {"dd_ckpdb", S,
         autoId + text({"spbh", "spmc", "xhgg", "dw", "ckmc", "czy", "bzsm"})
             + number({"kcsl", "pdsl", "yksl"}) + dateTime({"drq"}),
         {}, {{"drq"}}},

        // Money and members
        {"dd_hkb", S,
         text({"zddh", "qkdh", "bz", "zy", "skfs", "khbh", "khmc", "lxdh", "sffy", "fydj", "czy", "bzsm",
               "sgdh", "sfkp"})
             + number({"hkje", "qye", "hye"}) + dateTime({"djrq", "kprq"}),
         {{"zddh"}},
         {{"qkdh"}}},
        {"dd_khczb", S,
         autoId + text({"djh", "khbh", "khmc", "lxdh", "fydj", "czy", "bzsm"})
             + number({"qje", "bcje", "kxhje", "hje", "zk"}) + dateTime({"drq"}),
         {{"djh"}},
         {{"khbh"}}},
        {"x_zyb", S, autoId + text({"zymc"}), {}},

        // Operators and rights
        {"userk", S, text({"dm", "pd", "userid", "loginuser", "grant1", "ckmc"}), {{"dm"}, {"userid"}}},
        {"yhqxb", S, text({"loginuser", "ownerename", "ownercname", "funcename", "funccname"}), {}},
        {"fcd", S, text({"ownerename", "ownercname"}), {}},
        {"scd", S, text({"ownerename", "funcename", "funccname"}), {}},
    };
}

QList<Table> localTables()
{
    const Store L = Store::Local;
    return {
        // Working tables of the document editors
        {"dd_ckmxbls", L, without(slipLines(), slipOnlyLines) + dateTime({"yjrq"}) + printGroup, {}},
        {"x_qtfylsb", L, fees(), {}},
        {"dd_ckmxblsdd", L, reservationLines() + printGroup, {}},
        {"x_qtfylsbdd", L, fees(), {}},
        {"dd_rkmxbls", L, stockInLines() + printGroup, {}},
        {"dd_dbbls", L, transferLines() + printGroup, {}},
        {"dd_mxbls", L, rentalCategoryLines() + number({"wjsl"}) + printGroup, {}},

        // Print staging. Quantities, prices and amounts arrive formatted, as text.
        {"tb_khb", L,
         text({"ddbh", "khbh", "khmc", "khdz", "pyzjh", "lxr", "lxdh", "ywy", "ddsl", "ddje", "czy", "bzsm",
               "htbh", "ddzt", "zdjh", "jedx", "gsmc", "gsdh", "gsdz", "qtfysm", "xmmc", "xmaddr", "xmfzr",
               "xmfzrdh", "ts", "sffy", "fydj", "zk", "dcckmc", "drckmc"})
             + number({"slz", "se", "jshjje", "qtje", "yhje", "yhhje", "hjyskje", "djje"})
             + dateTime({"drq", "ydjhksrq"}),
         {}},
        {"tb_mxb", L,
         text({"ddbh", "khbh", "khmc", "khdz", "khpyzjh", "lxr", "lxdh", "ywy", "spbh", "spmc", "xhgg",
               "sppyzjh", "dw", "ddsl", "dj", "ddje", "czy", "bzsm", "ddzt", "zdjh", "qx", "qxdw", "ph",
               "pzwh", "ts"})
             + number({"jhdj"}) + integer({"yjsl", "wjsl", "ixh"})
             + dateTime({"yjrq", "drq", "scrq", "yxrq"}),
         {}},
        // The receipt date is staged as the text the receipt shows.
        {"x_hkdyb", L,
         text({"drq", "dwmc", "skfs", "jedx", "zy", "czy", "cn", "djh", "sffy", "fydj", "khbh"})
             + number({"je", "qje", "hje"}),
         {}},
    };
}

}

void DefineSchema()
{
    Schema::define(sharedTables());
    Schema::define(localTables());
}
