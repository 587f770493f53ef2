#pragma once

#include <QString>

// Every setting of the program, one text field per key of the settings file's
// judge section, named like its key, listed in the order the file is read.
#define TGLOBAL_KEYS(X)                                                       \
    X(str_zg, "") X(str_kj, "") X(str_skr, "") X(str_bt, "") X(str_qy, "")    \
    X(strsjlx, "普通收据") X(strdyf, "N") X(str_dj, "0")                      \
    X(str_server, "127.0.0.1") X(str_jbr, "") X(strskdw, "") X(strskfs, "")  \
    X(strskdwlxdh, "") X(strskr9, "") X(strskr9sfzh, "") X(strjbr9, "")      \
    X(strjbr9lxdh, "") X(strsyl, "0.08") X(strbzsm9, "") X(strcny, "")       \
    X(strblsj, "") X(strqydy, "是") X(strxm1, "维护基金") X(strxm2, "契税")  \
    X(strxm3, "合同印花税") X(strxm4, "产权交易登记费(车位)")                 \
    X(strxm5, "产权交易登记费") X(strxm6, "产权交易手续费")                   \
    X(strxm7, "工本印花费") X(strxm8, "国土分割工本费、印花税")               \
    X(strxm9, "预抵押手续费") X(strxm10, "预抵押、预告、转抵押登记费")        \
    X(strxm11, "产权证工本费") X(strxm12, "其它") X(strqytd, "Y")             \
    X(stryglxdh, "") X(str_jczy, "admin") X(strdyhs, "5")                    \
    X(strgsmc, "澄禾软件") X(strgsdz, "") X(strgsdh, "") X(strdyxz, "3")     \
    X(strdyspbh, "是") X(strautopath, "") X(strdcjg, "否") X(str_savedy, "是") \
    X(strjf1, "10") X(strjf2, "1") X(str_ckmc, "") X(strts, "30")            \
    X(s_qydj, "是") X(s_kc, "否") X(s_hd, "澄禾演出服装出租租赁管理")          \
    X(ss_ws, "2") X(ss_scml, "127.0.0.1") X(ss_scmm, "qwe456654")            \
    X(ss_scyh, "Administrator") X(ss_sfwl, "否")

class TGlobal
{
public:
    TGlobal();                                  // the settings file beside the program
    explicit TGlobal(const QString &iniFileName);
    ~TGlobal();                                 // saves the settings

    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    void LoadSettings();
    // Throws AppError naming the file when it cannot be written.
    void SaveSettings();

    QString IniFileName;
#define TGLOBAL_FIELD(key, defaultValue) QString key;
    TGLOBAL_KEYS(TGLOBAL_FIELD)
#undef TGLOBAL_FIELD
};

// The one settings object of the run.
extern TGlobal *Settings;

// A text pasted into a field that feeds a setting, as one line: its first
// line that is not blank, trimmed (a name or a folder is one line).
QString SingleLine(const QString &text);
