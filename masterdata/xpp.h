#pragma once

#include "platform/imaging/framesource.h"

#include <QDialog>
#include <QImage>
#include <QList>

#include <memory>

class PictureView;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

// "拍照": shows the live picture of a camera, frames an area of it and takes
// that area as a photo, which the photo editor may touch up. The photo is
// handed over in memory (Photo()); "确定" stays disabled until one was taken.
class TFormxpp : public QDialog
{
    Q_OBJECT

public:
    // exec() results of "确定" and "取消".
    static constexpr int ResultOk = 6;
    static constexpr int ResultCancel = 7;

    explicit TFormxpp(QWidget *owner = nullptr);
    ~TFormxpp() override;

    // The photo taken in this dialog, as edited when the photo editor saved it;
    // null until "拍照".
    QImage Photo() const { return m_photo; }

    QComboBox *ComboBox7;      // 摄像驱动设置: the capture devices
    QListWidget *ListBox1;     // 分辨率: the capture formats of the device
    PictureView *ImageEnView1; // the live picture, with the frame selected in it
    PictureView *imgv2;        // the framed area of the latest frame
    QLabel *Image2;            // 相片: the photo taken
    QPushButton *Button6;      // 连结摄像头
    QPushButton *Button2;      // 显示相框
    QPushButton *Button5;      // 断开
    QPushButton *Button1;      // 拍照
    QPushButton *BitBtn3;      // 照片编辑
    QPushButton *BitBtn1;      // 确定
    QPushButton *BitBtn2;      // 取消
    QTimer *Timer1;            // widens the frame shortly after connecting

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void FormActivate();
    void ComboBox7Change();
    void RefreshFormats();
    void Button6Click();
    void Timer1Timer();
    void ImageEnView1DShowNewFrame();
    void CameraFailed();
    void Button2Click();
    void Button5Click();
    void Button1Click();
    void BitBtn3Click();
    void ShowPhoto();

    std::unique_ptr<FrameSource> m_camera;
    QList<CaptureFormat> m_formats;   // one per line of ListBox1
    QImage m_photo;
};

// The camera dialog while it is open; null otherwise.
extern TFormxpp *Formxpp;

// Lets the operator take a photo with the camera dialog over `owner`: the photo
// when the dialog closes with "确定", a null picture otherwise.
QImage TakePhoto(QWidget *owner);
