#pragma once

#include "masterdata/categorytree.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>

#include <optional>

class DataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "编辑设备": adds a goods item to dd_spmcb or changes one, with one picture.
// Callers create it with themselves as owner, reset it (ini) and set it up:
// - new goods item: setCategory with the caller's selected category;
// - the list's 修改: fillFrom(row), Edit1 read-only, SpeedButton1 disabled.
// A save of a stored code asks before it updates that goods item and closes
// the editor; any other code is a new goods item in the category given, after
// which the editor stays open, reset, for the next one. Every save re-opens
// qspcx with its statement.
//
// The picture goes to a new file under the picture base first; the goods'
// picture rows are replaced together with the goods row only once the file
// is stored. Without a picture the save removes the goods' picture rows.
class TFormxzsp : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxzsp(QWidget *owner = nullptr);
    ~TFormxzsp() override;

    QLineEdit *Edit1;          // 产品编号
    QLineEdit *Edit2;          // 产品名称
    QLineEdit *Edit14;         // 拼音助记符, follows the name
    QLineEdit *Edit3;          // 型号规格
    QComboBox *ComboBox1;      // 单位, from the option list 商品单位
    QLineEdit *Edit4;          // 进货价
    QLineEdit *Edit5;          // 租赁价
    QPlainTextEdit *Memo1;     // 备注
    QLabel *lblNodeCaption;    // the category, after "类别名称："
    QLabel *Image1;            // the picture, fitted into the box in its proportions
    QPushButton *SpeedButton1; // 自动生成编号
    QPushButton *BitBtn1;      // 保存
    QPushButton *BitBtn2;      // 返回
    QPushButton *BitBtn8;      // 拍照
    QPushButton *BitBtn4;      // 选择照片
    QPushButton *BitBtn5;      // 清除照片
    // Kept with the goods item but not displayed.
    QLineEdit *ezdbh;          // the automatic code
    QLineEdit *Edit6;          // 生产日期
    QLineEdit *Edit7;          // 每箱数量
    QLineEdit *Edit8;          // 每箱销售批发价
    QLineEdit *Edit9;          // 每箱进货单价
    QLineEdit *Edit10;         // 单个零售销售价
    QLineEdit *Edit11;         // 每箱零售销售价
    QLineEdit *Edit12;         // 税率
    QLineEdit *Edit13;         // 会员单价
    QComboBox *ComboBox2;      // 保质期
    QComboBox *ComboBox3;      // 保质单位: 天, 月, 年, 不填
    QComboBox *cbpzwh;         // 批准文号
    QComboBox *cbcd;           // 生产厂家

    // Empties the fields and the picture, production date today, option
    // lists read anew. The category stays.
    void ini();
    void setCategory(const CategoryValues &category);
    // The fields and the picture of the current row of `row` (qspcx).
    void fillFrom(const DataSet &row);
    // What the picture holder holds; null when it is empty.
    QImage picture() const { return m_picture; }

private:
    void SpeedButton1Click();
    void Edit2Change();
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn8Click();
    void BitBtn5Click();
    void setPicture(const QImage &image, const QByteArray &jpeg);
    void fillOptions(QComboBox *box, const QString &list, const QString &sql);
    void save();

    QWidget *m_categoryLine;
    std::optional<CategoryValues> m_category;
    QImage m_picture;
    QByteArray m_pictureJpeg;
    // The stored picture could not be read and the operator put no other in
    // its place: saving leaves the goods' picture rows alone.
    bool m_keepStoredPicture = false;
};

// The editor while a caller holds it; null otherwise.
extern TFormxzsp *Formxzsp;
