/*
 * Takes a photo from a camera and returns it to the caller of TakePhoto. Choosing a device lists
 * its formats, and connecting starts the stream in the selected format. Each new frame goes to the
 * live view, and the area selected there is copied to imgv2. Taking the photo copies imgv2's
 * picture to m_photo, which the photo editor may then replace. Changing the device, returning from
 * the editor and closing the dialog all stop the camera and the timer.
 */
#include "masterdata/xpp.h"

#include "masterdata/tpbj.h"
#include "platform/base/apperror.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFormxpp *Formxpp = nullptr;

namespace {

const QString WrongCamera = QStringLiteral("摄像头选择不对");

// A frame given as left, top, right, bottom in picture pixels.
QRect frameRect(int left, int top, int right, int bottom)
{
    // QRect wants a width and height, so the edges are subtracted: 130, 20, 360, 320 becomes 230
    // wide and 300 high, the minimum size of imgv2.
    return QRect(left, top, right - left, bottom - top);
}

// The frame right after connecting, and the wider one it becomes.
const QRect FirstFrame = frameRect(130, 20, 360, 320);
// 440 wide and 415 high.
const QRect WideFrame = frameRect(20, 5, 460, 420);

QString formatLine(const CaptureFormat &format)
{
    // A format named YUY2 from 160x120 up to 640x480 reads "YUY2 160x120 to 640x480".
    return QStringLiteral("%1 %2x%3 to %4x%5")
        .arg(format.name)
        .arg(format.minSize.width())
        .arg(format.minSize.height())
        .arg(format.maxSize.width())
        .arg(format.maxSize.height());
}

}

TFormxpp::TFormxpp(QWidget *owner)
    : QDialog(owner), m_camera(FrameSources::create())
{
    setWindowTitle(QStringLiteral("拍照"));

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    ComboBox7 = new QComboBox(this);
    ComboBox7->setObjectName("ComboBox7");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");

    ImageEnView1 = new PictureView(this);
    ImageEnView1->setObjectName("ImageEnView1");
    ImageEnView1->setFit(true);
    ImageEnView1->setMinimumSize(480, 360);

    imgv2 = new PictureView(this);
    imgv2->setObjectName("imgv2");
    imgv2->setFit(true);
    imgv2->setSelectable(false);
    imgv2->setGuideLines({8, 118});
    imgv2->setMinimumSize(230, 300);

    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setScaledContents(true);
    Image2->setMinimumSize(160, 200);
    auto *photoBox = new QGroupBox(QStringLiteral("相片"), this);
    auto *photoLayout = new QVBoxLayout(photoBox);
    photoLayout->addWidget(Image2);

    Button6 = button("Button6", QStringLiteral("连结摄像头"));
    Button2 = button("Button2", QStringLiteral("显示相框"));
    Button5 = button("Button5", QStringLiteral("断开"));
    Button1 = button("Button1", QStringLiteral("拍照"));
    BitBtn3 = button("BitBtn3", QStringLiteral("照片编辑"));
    BitBtn1 = button("BitBtn1", QStringLiteral("确定"));
    BitBtn2 = button("BitBtn2", QStringLiteral("取消"));
    BitBtn1->setEnabled(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Fires once, 1.8 seconds after connecting, and is started anew by each connect.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1800);

    auto *settings = new QVBoxLayout;
    settings->addWidget(new QLabel(QStringLiteral("摄像驱动设置"), this));
    settings->addWidget(ComboBox7);
    settings->addWidget(new QLabel(QStringLiteral("分辨率"), this));
    settings->addWidget(ListBox1, 1);
    settings->addWidget(photoBox);

    auto *views = new QHBoxLayout;
    views->addLayout(settings);
    views->addWidget(ImageEnView1, 1);
    views->addWidget(imgv2);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button6, Button2, Button5, Button1, BitBtn3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(views, 1);
    layout->addWidget(new QLabel(QStringLiteral("提示：请先点击连接摄像头按钮！"), this));
    layout->addWidget(new QLabel(QStringLiteral("然后再点＂拍照＂按钮！"), this));
    layout->addLayout(buttons);

    // activated reports only the user's choice, so filling the box in FormActivate does not
    // trigger it; that method calls RefreshFormats itself.
    connect(ComboBox7, &QComboBox::activated, this, &TFormxpp::ComboBox7Change);
    connect(Button6, &QPushButton::clicked, this, &TFormxpp::Button6Click);
    connect(Timer1, &QTimer::timeout, this, &TFormxpp::Timer1Timer);
    connect(Button2, &QPushButton::clicked, this, &TFormxpp::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TFormxpp::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &TFormxpp::Button1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormxpp::BitBtn3Click);
    // The dialog has its own result codes. Escape and the close box end with QDialog's 0 instead,
    // which TakePhoto also treats as no photo.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(m_camera.get(), &FrameSource::newFrame, this, &TFormxpp::ImageEnView1DShowNewFrame);
    connect(m_camera.get(), &FrameSource::failed, this, &TFormxpp::CameraFailed);

    Formxpp = this;
}

TFormxpp::~TFormxpp()
{
    // Covers a dialog destroyed without passing through done().
    m_camera->stop();
    if (Formxpp == this)
        Formxpp = nullptr;
}

void TFormxpp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormxpp::FormShow()
{
    Image2->clear();
    FormActivate();
}

// Runs when the dialog opens and again when the photo editor has closed.
void TFormxpp::FormActivate()
{
    ComboBox7->clear();
    ComboBox7->addItems(m_camera->devices());
    // With no device the index is -1, and RefreshFormats asks for the formats of that index.
    ComboBox7->setCurrentIndex(ComboBox7->count() > 0 ? 0 : -1);
    RefreshFormats();
    // Preselects a format so that the connect button works at once. After a change of device no
    // line is selected and the user has to pick one.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void TFormxpp::ComboBox7Change()
{
    RefreshFormats();
}

void TFormxpp::RefreshFormats()
{
    // The running stream belongs to the old choice, and a pending timer would still widen its
    // frame, so both end before the list is rebuilt.
    m_camera->stop();
    Timer1->stop();
    ListBox1->clear();
    // Stored in the same order as the lines added below; Button6Click uses the row number as the
    // index into m_formats.
    m_formats = m_camera->formats(ComboBox7->currentIndex());
    for (const CaptureFormat &format : m_formats)
        ListBox1->addItem(formatLine(format));
}

void TFormxpp::Button6Click()
{
    try {
        const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
        // Thrown to share the handler below with a failed start. The user sees the WrongCamera
        // message, not this text.
        if (chosen.isEmpty())
            throw AppError(QStringLiteral("No capture format chosen"));
        const CaptureFormat &format = m_formats.at(ListBox1->row(chosen.first()));
        // Capturing uses the upper end of the format's size range: 160x120 to 640x480 starts at
        // 640x480.
        m_camera->start(ComboBox7->currentIndex(), format.name, format.maxSize);
    } catch (const AppError &) {
        m_camera->stop();
        Dialogs::message(WrongCamera, this);
        return;
    }
    // The selection decides what ImageEnView1DShowNewFrame copies to imgv2, so it is set as soon
    // as the camera has started. Timer1Timer replaces it with the wider one.
    ImageEnView1->select(FirstFrame);
    Timer1->start();
}

void TFormxpp::Timer1Timer()
{
    ImageEnView1->select(WideFrame);
}

void TFormxpp::ImageEnView1DShowNewFrame()
{
    ImageEnView1->setImage(m_camera->frame());
    // Comes after setImage so that the area is cut from the frame just received.
    imgv2->setImage(ImageEnView1->selectedImage());
}

void TFormxpp::CameraFailed()
{
    Timer1->stop();
    Dialogs::message(WrongCamera, this);
}

void TFormxpp::Button2Click()
{
    ImageEnView1->select(FirstFrame);
}

void TFormxpp::Button5Click()
{
    // imgv2 is not emptied here, so its last picture can still be taken as the photo after
    // disconnecting.
    m_camera->stop();
    Timer1->stop();
}

void TFormxpp::Button1Click()
{
    if (imgv2->isEmpty()) {
        Dialogs::message(QStringLiteral("提示：请先点击连接摄像头按钮！"), this);
        return;
    }
    // The photo is the framed area, not the full camera picture, and frames arriving later do not
    // change it.
    m_photo = imgv2->image();
    ShowPhoto();
    BitBtn1->setEnabled(true);
}

void TFormxpp::BitBtn3Click()
{
    if (m_photo.isNull()) {
        Dialogs::message(QStringLiteral("请先拍照"), this);
        return;
    }
    {
        // The inner block destroys the editor before FormActivate runs. Unless the user saved
        // there, m_photo stays as it was.
        TFormtpbj editor(this);
        editor.LoadPhoto(m_photo);
        editor.exec();
        if (editor.PhotoEditSaved()) {
            m_photo = editor.SavedPhoto();
            ShowPhoto();
        }
    }
    // Lists the devices again and stops the camera through RefreshFormats; the user has to connect
    // again for a live picture.
    FormActivate();
}

void TFormxpp::ShowPhoto()
{
    Image2->setPixmap(QPixmap::fromImage(m_photo));
}

// The buttons, Escape and the close box all end here, because QDialog's reject() calls this
// virtual method. That makes it the one place to stop the camera on closing.
void TFormxpp::done(int result)
{
    m_camera->stop();
    Timer1->stop();
    QDialog::done(result);
}

QImage TakePhoto(QWidget *owner)
{
    TFormxpp form(owner);
    if (form.exec() != TFormxpp::ResultOk)
        return {};
    // Read while the form still exists; the returned image outlives it.
    return form.Photo();
}
