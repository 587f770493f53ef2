/*
 * Lets the user retouch one photo held in memory and hands the result back to the caller.
 * LoadPhoto must run before the dialog is shown: it puts the photo in the view and keeps a second
 * reference in m_photo to return to. The tone buttons go through process, which reads the view's
 * picture and writes the result back, so successive operations build on each other. Brightness and
 * zoom are settings of the view instead. Saving stores the view's rendered picture and sets
 * m_saved, which the caller reads once exec() has returned.
 */
#include "masterdata/tpbj.h"

#include "platform/imaging/pictureops.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

TFormtpbj *Formtpbj = nullptr;

namespace {

// A whole number typed in a field, 0 for anything else.
int wholeNumber(const QLineEdit *field)
{
    // toInt accepts a complete integer only, so "30" gives 30, while an empty field, "12.5", "abc"
    // or a number too large for int gives 0. The range is not checked here: "150" passes as 150.
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

}

TFormtpbj::TFormtpbj(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("图片编辑及处理"));
    setWindowState(Qt::WindowMaximized);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so without this Enter in one of the number
        // fields would click a button.
        b->setAutoDefault(false);
        return b;
    };
    auto field = [this](const char *name, const QString &text) {
        auto *f = new QLineEdit(text, this);
        f->setObjectName(name);
        return f;
    };

    Button4 = button("Button4", QStringLiteral("灰暗"));
    Button5 = button("Button5", QStringLiteral("变白"));
    auto *whiteBox = new QGroupBox(QStringLiteral("调亮度"), this);
    auto *whiteLayout = new QHBoxLayout(whiteBox);
    whiteLayout->addWidget(Button4);
    whiteLayout->addWidget(Button5);

    Edit12 = field("Edit12", QStringLiteral("10"));
    Edit13 = field("Edit13", QStringLiteral("30"));
    Button10 = button("Button10", QStringLiteral("开始调节"));
    auto *saturationBox = new QGroupBox(QStringLiteral("饱和度调节"), this);
    auto *saturationLayout = new QGridLayout(saturationBox);
    saturationLayout->addWidget(new QLabel(QStringLiteral("饱和度(0..100)"), saturationBox), 0, 0);
    saturationLayout->addWidget(Edit12, 0, 1);
    saturationLayout->addWidget(new QLabel(QStringLiteral("亮度(0..100)"), saturationBox), 1, 0);
    saturationLayout->addWidget(Edit13, 1, 1);
    saturationLayout->addWidget(Button10, 2, 1);

    Edit11 = field("Edit11", QStringLiteral("30"));
    Button11 = button("Button11", QStringLiteral("开始调节"));
    auto *contrastBox = new QGroupBox(QStringLiteral("清晰度"), this);
    auto *contrastLayout = new QGridLayout(contrastBox);
    contrastLayout->addWidget(new QLabel(QStringLiteral("范围(0..100)"), contrastBox), 0, 0);
    contrastLayout->addWidget(Edit11, 0, 1);
    contrastLayout->addWidget(Button11, 1, 1);

    TrackBar6 = new QSlider(Qt::Horizontal, this);
    TrackBar6->setObjectName("TrackBar6");
    TrackBar6->setRange(-255, 255);
    TrackBar6->setTickInterval(16);
    TrackBar6->setTickPosition(QSlider::TicksBelow);
    TrackBar6->setValue(0);
    auto *brightnessBox = new QGroupBox(QStringLiteral("亮度调节"), this);
    auto *brightnessLayout = new QVBoxLayout(brightnessBox);
    brightnessLayout->addWidget(TrackBar6);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    Button2 = button("Button2", QStringLiteral("保存选择区域照片/剪切照片"));
    Button3 = button("Button3", QStringLiteral("取消剪切照片"));

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(whiteBox);
    pageLayout->addWidget(saturationBox);
    pageLayout->addWidget(contrastBox);
    pageLayout->addWidget(brightnessBox);
    pageLayout->addWidget(ProgressBar1);
    pageLayout->addWidget(Button2);
    pageLayout->addWidget(Button3);
    for (const char *hint : {"提示:选择区域显示：可以先", "按下鼠标左键拖动鼠标就可以了！", "照片符合要求直接点“完成编辑",
                             "保存”按钮！"})
        pageLayout->addWidget(new QLabel(QString::fromUtf8(hint), page));
    pageLayout->addStretch();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(page, QStringLiteral("图片亮度调节"));

    CheckBox_fit = new QCheckBox(QStringLiteral("自动比例"), this);
    CheckBox_fit->setObjectName("CheckBox_fit");
    TrackBar_ImageEn_Zoom = new QSlider(Qt::Horizontal, this);
    TrackBar_ImageEn_Zoom->setObjectName("TrackBar_ImageEn_Zoom");
    TrackBar_ImageEn_Zoom->setRange(0, 100);
    TrackBar_ImageEn_Zoom->setValue(50);
    TrackBar_ImageEn_Zoom->setToolTip(QStringLiteral("移动滚动条可以调节图像比例"));
    BitBtn5 = button("BitBtn5", QStringLiteral("完成编辑保存"));
    BitBtn10 = button("BitBtn10", QStringLiteral("返回"));
    auto *topBar = new QHBoxLayout;
    topBar->addWidget(CheckBox_fit);
    topBar->addWidget(TrackBar_ImageEn_Zoom, 1);
    topBar->addStretch();
    topBar->addWidget(BitBtn5);
    topBar->addWidget(BitBtn10);

    ImageEnView1 = new PictureView(this);
    ImageEnView1->setObjectName("ImageEnView1");
    ImageEnView1->setMinimumSize(320, 240);

    auto *right = new QVBoxLayout;
    right->addLayout(topBar);
    right->addWidget(ImageEnView1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(right, 1);

    // Connected after the start values are set, so no handler runs while the widgets are still
    // being built. For the same reason the check box caption carries no percentage until the zoom
    // slider first changes.
    connect(Button4, &QPushButton::clicked, this, &TFormtpbj::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFormtpbj::Button5Click);
    connect(Button10, &QPushButton::clicked, this, &TFormtpbj::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TFormtpbj::Button11Click);
    connect(TrackBar6, &QSlider::valueChanged, this, &TFormtpbj::TrackBar6Change);
    connect(TrackBar_ImageEn_Zoom, &QSlider::valueChanged, this, &TFormtpbj::TrackBar_ImageEn_ZoomChange);
    connect(CheckBox_fit, &QCheckBox::toggled, this, &TFormtpbj::CheckBox_fitClick);
    connect(Button2, &QPushButton::clicked, this, &TFormtpbj::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormtpbj::Button3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormtpbj::BitBtn5Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TFormtpbj::BitBtn10Click);

    Formtpbj = this;
}

TFormtpbj::~TFormtpbj()
{
    // A later instance may have taken over the global pointer; only the one it points to may clear
    // it.
    if (Formtpbj == this)
        Formtpbj = nullptr;
}

void TFormtpbj::LoadPhoto(const QImage &photo)
{
    // Button3Click restores from this reference. Editing replaces the view's picture and never
    // writes to m_photo.
    m_photo = photo;
    ImageEnView1->clear();
    ImageEnView1->setImage(photo);
}

void TFormtpbj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormtpbj::FormShow()
{
    ProgressBar1->setValue(0);
    TrackBar_ImageEn_Zoom->setValue(50);
    // Needed besides the slider: valueChanged fires only on a real change, and at the first
    // showing the slider already stands at 50, so its handler would not set the zoom.
    ImageEnView1->setZoom(50);
}

// The operation gets the current picture and a callback for its percentage, and what it returns
// becomes the new picture. It runs synchronously in the click, and an empty view is left alone.
// PictureOps functions with this signature can be passed directly; those needing more arguments
// are wrapped in a lambda.
void TFormtpbj::process(const std::function<QImage(const QImage &, const std::function<void(int)> &)> &operation)
{
    if (ImageEnView1->isEmpty())
        return;
    ImageEnView1->setImage(operation(ImageEnView1->image(), [this](int percent) { ProgressBar1->setValue(percent); }));
    ProgressBar1->setValue(0);
}

void TFormtpbj::Button4Click()
{
    process(PictureOps::whiteBalanceGrayWorld);
}

void TFormtpbj::Button5Click()
{
    process(PictureOps::whiteBalanceAutoWhite);
}

void TFormtpbj::Button10Click()
{
    // Dividing by 100.0 keeps the fraction that integer division would lose: the preset 10 and 30
    // become 0.1 and 0.3. An unreadable field counts as 0, and the operation still runs.
    const double saturation = wholeNumber(Edit12) / 100.0;
    const double lightness = wholeNumber(Edit13) / 100.0;
    process([=](const QImage &image, const PictureOps::Progress &progress) {
        return PictureOps::adjustLumSatHistogram(image, saturation, lightness, progress);
    });
}

void TFormtpbj::Button11Click()
{
    // The preset 30 becomes 0.3.
    const double amount = wholeNumber(Edit11) / 100.0;
    process([=](const QImage &image, const PictureOps::Progress &progress) {
        return PictureOps::contrast(image, amount, progress);
    });
}

void TFormtpbj::TrackBar6Change()
{
    // The same offset goes to all three channels, which shifts the brightness without favouring
    // one colour. It is the slider's position, not the distance moved since the last call.
    const int offset = TrackBar6->value();
    ImageEnView1->setChannelOffset(offset, offset, offset);
}

void TFormtpbj::TrackBar_ImageEn_ZoomChange()
{
    const int zoom = TrackBar_ImageEn_Zoom->value();
    // While the view fits the picture to its size, the slider only reports the zoom, so it must
    // not set it. The caption follows in both cases: 35 shows as 自动比例(35%).
    if (!ImageEnView1->fits())
        ImageEnView1->setZoom(zoom);
    CheckBox_fit->setText(QStringLiteral("自动比例(%1%)").arg(zoom));
}

void TFormtpbj::CheckBox_fitClick()
{
    const bool fit = CheckBox_fit->isChecked();
    // Must come before zoom() is read below, so that the slider receives the fitted zoom. The
    // slider limits it to its range: a fitted zoom of 130 leaves it at 100, and 42.6 is rounded to
    // 43. Switching the fit off goes the other way and gives the view the slider's zoom.
    ImageEnView1->setFit(fit);
    TrackBar_ImageEn_Zoom->setEnabled(!fit);
    if (fit)
        TrackBar_ImageEn_Zoom->setValue(int(std::lround(ImageEnView1->zoom())));
    else
        ImageEnView1->setZoom(TrackBar_ImageEn_Zoom->value());
}

void TFormtpbj::Button2Click()
{
    // Only the view's picture is cut; m_photo keeps the whole photo, so Button3Click can undo the
    // crop.
    ImageEnView1->setImage(PictureOps::crop(ImageEnView1->image(), ImageEnView1->selection()));
    ImageEnView1->deselect();
    CheckBox_fit->setChecked(false);
    // setChecked emits toggled only if the box was ticked. The direct call covers the box that was
    // already clear, so the cropped picture gets the slider's zoom in both cases. After a real
    // change it runs twice with the same result.
    CheckBox_fitClick();
}

void TFormtpbj::Button3Click()
{
    ImageEnView1->clear();
    // Goes back to the photo as loaded, which drops the results of the tone buttons along with the
    // crop.
    ImageEnView1->setImage(m_photo);
}

void TFormtpbj::BitBtn5Click()
{
    if (ImageEnView1->isEmpty()) {
        Dialogs::message(QStringLiteral("请先拍照"), this);
        return;
    }
    m_saved = true;
    // Taken from renderedImage rather than image, so that what the view adds when drawing, such as
    // the channel offset, is part of the saved photo. It has to be stored before accept() ends
    // exec(), because the caller reads it right afterwards.
    m_savedPhoto = ImageEnView1->renderedImage();
    Dialogs::message(QStringLiteral("图片保存成功！"), this);
    accept();
}

void TFormtpbj::BitBtn10Click()
{
    // Closing the dialog in another way leaves the flag at its initial false, so the caller keeps
    // its own photo then too.
    m_saved = false;
    reject();
}
