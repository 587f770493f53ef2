/*
 * Holds the main menu as one constant table and derives from it the menus that rights can be
 * granted for. MainMenuTree builds the table on its first call and returns the same list by
 * reference afterwards. GrantableMenus edits a copy, so the shared table keeps its separators and
 * its last menu.
 */
#include "core/mainmenu.h"

const QList<MainMenuTop> &MainMenuTree()
{
    static const QList<MainMenuTop> tree = {
        {"m_jcsjgl", "基础数据管理",
         {{"s_khgl", "客户管理", false, "TFormkhgl"},
          {"s_gysgl", "供应商管理", false, "TFormgysgl"},
          {"s_spsz", "产品资料登记", false, "TFormspgl"},
          {"N42", "租赁项目类别登记", true, "TFormxsddgl"},
          {"s_ywygl", "业务员管理", false, "TFormywygl"},
          {"N2", "仓库名称设置", true, "TFormckmcgl"},
          {"N16", {}, true, {}},
          {"s_jcsz", "基础数据设置", false, "TFormcssz"}}},
        {"m_fygl", "会员管理",
         {{"N25", "会员等级设置", false, "TFormfydjgl"},
          {"N23", "会员充值", false, "TFormykczcx"},
          {"N24", "会员余额查询", false, "TFormkhyecx"}}},
        {"m_ddgl", "日常业务管理",
         {{"N1", "产品入库管理", false, "TFormrkgl"},
          {"N21", {}, true, {}},
          {"N20", "产品预定管理", false, "TFormckgldd"},
          {"s_ckdgl", "租赁业务管理", false, "TFormckgl"},
          {"N8", {}, true, {}},
          {"N9", "租赁业务收款管理", false, "TFormywdyskgl"},
          {"N4", {}, true, {}},
          {"N5", "商品调拨管理", true, "TFormdbgl"},
          {"N3", "库存管理", false, "TFormkccxr"}}},
        {"m_ddcx", "查询管理",
         {{"N18", "业务结束状态查询(产品归还管理)", false, "TFormywjscx"},
          {"N15", {}, true, {}},
          {"N19", "业务结算状态查询", false, "TFormywjscxz"}}},
        {"m_xtwh", "系统维护管理",
         {{"N49", "操作员管理", false, "Tuserfm"},
          {"N50", "操作员授权管理", false, "Tyhsqglfm"}}},
        {"m_help", "帮助",
         {{"N12", "软件使用说明", true, {}},
          {"N6", "在线帮助", true, {}},
          {"N13", {}, true, {}},
          {"N14", "数据备份与恢复", true, "TFormxtbf"}}},
        {"N10", "退出管理", {{"N11", "退出", true, {}}}},
    };
    return tree;
}

QList<MainMenuTop> GrantableMenus()
{
    QList<MainMenuTop> menus = MainMenuTree();
    // Goes by position, not by name: with another top menu placed after N10, that one would be
    // dropped here and N10 would become grantable.
    menus.removeLast();
    for (MainMenuTop &menu : menus)
        menu.items.removeIf([](const MainMenuItem &item) { return item.isSeparator(); });
    return menus;
}
