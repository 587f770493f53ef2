#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class PictureView;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;

// "图片编辑及处理": touches up a camera photo (white balance, saturation and
// lightness, contrast, brightness, crop, zoom) and hands the result back in
// memory. Shown maximized; the camera dialog owns it for one use.
class TFormtpbj : public QDialog
{
    Q_OBJECT

public:
    explicit TFormtpbj(QWidget *owner = nullptr);
    ~TFormtpbj() override;

    // Clears the view and shows the photo; "取消剪切照片" comes back to it.
    void LoadPhoto(const QImage &photo);
    // Set by "完成编辑保存", cleared by "返回".
    bool PhotoEditSaved() const { return m_saved; }
    // The photo as saved by "完成编辑保存": the picture as the view draws it, at full size.
    QImage SavedPhoto() const { return m_savedPhoto; }

    QTabWidget *PageControl1;
    QPushButton *Button4;            // 灰暗
    QPushButton *Button5;            // 变白
    QLineEdit *Edit12;               // 饱和度(0..100)
    QLineEdit *Edit13;               // 亮度(0..100)
    QPushButton *Button10;           // 开始调节 (饱和度调节)
    QLineEdit *Edit11;               // 范围(0..100)
    QPushButton *Button11;           // 开始调节 (清晰度)
    QSlider *TrackBar6;              // brightness offset -255..255
    QProgressBar *ProgressBar1;
    QPushButton *Button2;            // 保存选择区域照片/剪切照片
    QPushButton *Button3;            // 取消剪切照片
    QCheckBox *CheckBox_fit;         // 自动比例
    QSlider *TrackBar_ImageEn_Zoom;  // zoom 0..100 %
    QPushButton *BitBtn5;            // 完成编辑保存
    QPushButton *BitBtn10;           // 返回
    PictureView *ImageEnView1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button4Click();
    void Button5Click();
    void Button10Click();
    void Button11Click();
    void TrackBar6Change();
    void TrackBar_ImageEn_ZoomChange();
    void CheckBox_fitClick();
    void Button2Click();
    void Button3Click();
    void BitBtn5Click();
    void BitBtn10Click();

    // Runs a picture operation on the view's picture with the progress bar, which ends at 0.
    void process(const std::function<QImage(const QImage &, const std::function<void(int)> &)> &operation);

    QImage m_photo;
    bool m_saved = false;
    QImage m_savedPhoto;
};

// The photo editor while it is open; null otherwise.
extern TFormtpbj *Formtpbj;
