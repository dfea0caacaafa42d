#include "HairOverlay.h"

#include "FrameControls.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "PixelOps.h"
#include "TFrameBox.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

bool IsHairstyleFileType(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot).toLower().left(4);
    return ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg") ||
           ext == QLatin1String(".tif");
}

QRgb HairTransparentColor(const QImage& thresholded)
{
    if (thresholded.width() > 5 && thresholded.height() > 5)
        return thresholded.pixel(5, 5) | 0xFF000000u;
    return qRgb(255, 255, 255);
}

namespace {

// Keeps the frame box over the whole face view as the view changes size.
class FillParent : public QObject
{
public:
    FillParent(QWidget* child, QWidget* parent) : QObject(child), m_child(child)
    {
        parent->installEventFilter(this);
        m_child->setGeometry(parent->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_child->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QWidget* m_child;
};

// The pictures the overlay thresholds and tints: 24-bit colour. A picture with transparent
// pixels of its own is shown as read.
bool isProcessable(const QImage& image)
{
    return image.format() == QImage::Format_RGB32;
}

ImageIO::DecodeResult readHairstyle(const QString& path)
{
    if (ImageIO::isKnownExtension(path))
        return ImageIO::readFile(path);
    // ".tiff" and the like: the type was accepted by its first four characters; the content
    // tells the decoder.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ImageIO::decode(file.readAll());
}

} // namespace

HairOverlay::HairOverlay(QObject* parent) : QObject(parent), TimerFrame(new QTimer(this))
{
    TimerFrame->setInterval(100);
    connect(TimerFrame, &QTimer::timeout, this, &HairOverlay::TimerFrameTimer);
}

HairOverlay::~HairOverlay() = default;

void HairOverlay::AttachFaceView(PictureView* faceView)
{
    QWidget* parent = faceView->overlayParent();
    ImageHair = new PictureControl(parent);
    ImageHair->setObjectName(QStringLiteral("ImageHair"));
    ImageHair->setStretch(true);
    ImageHair->setTransparent(true);
    ImageHair->setTransparentColor(m_transparentColour);
    ImageHair->setGeometry(0, 0, kFacePictureWidth, kFacePictureHeight);

    FrameBoxHair = new TFrameBox(parent);
    FrameBoxHair->setObjectName(QStringLiteral("FrameBoxHair"));
    new FillParent(FrameBoxHair, parent);
    FrameBoxHair->Attach(ImageHair);

    ImageHair->show();
    FrameBoxHair->show();
    FrameBoxHair->raise();
}

void HairOverlay::LoadHairstyle(const QString& fileName)
{
    Hair.FileName = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    if (Hair.FileName.isEmpty() || !QFileInfo(Hair.FileName).isFile())
        return;
    if (!IsHairstyleFileType(Hair.FileName))
        return;
    const ImageIO::DecodeResult read = readHairstyle(Hair.FileName);
    if (!read.ok() || !ImageHair)
        return;

    QImage picture = read.image;
    // A picture with an alpha channel (a ".bmp" or ".tif" from another program) is laid on
    // white first, as it would look on paper: its clear parts become the white background
    // that the threshold and the transparent colour expect.
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = flat;
    }
    if (isProcessable(picture))
        PixelOps::threshold(picture, kHairThreshold);
    // Also a picture shown as read becomes the undo state, so that a new tint never brings
    // back the previous hairstyle.
    m_undo = picture;
    m_transparentColour = HairTransparentColor(picture);
    if (isProcessable(picture))
        PixelOps::addRgb(picture, Hair.Tint.Red, Hair.Tint.Green, Hair.Tint.Blue);

    ImageHair->setTransparentColor(m_transparentColour);
    ImageHair->setPicture(picture);
    FrameBoxHair->Attach(ImageHair);
}

void HairOverlay::UndoHair()
{
    if (ImageHair && !m_undo.isNull())
        ImageHair->setPicture(m_undo);
}

void HairOverlay::ApplyTint(const HairTint& tint)
{
    Hair.Tint = tint;
    UndoHair();
    if (!ImageHair || !isProcessable(ImageHair->picture()))
        return;
    QImage picture = ImageHair->picture();
    PixelOps::addRgb(picture, tint.Red, tint.Green, tint.Blue);
    ImageHair->setPicture(picture);
}

void HairOverlay::ResetHairRect()
{
    if (!ImageHair)
        return;
    ImageHair->setGeometry(0, 0, kFacePictureWidth, kFacePictureHeight);
    FrameBoxHair->Attach(ImageHair);
}

void HairOverlay::setSteps(int tag)
{
    const QPoint step = FrameStepForTag(tag);
    FrameStepX = step.x();
    FrameStepY = step.y();
}

void HairOverlay::b1MouseDown(int tag)
{
    FrameStretchMode = false;
    setSteps(tag);
    TimerFrame->start();
}

void HairOverlay::b5MouseDown(int tag)
{
    FrameStretchMode = true;
    setSteps(tag);
    TimerFrame->start();
}

void HairOverlay::TimerFrameTimer()
{
    if (!FrameBoxHair)
        return;
    if (FrameStretchMode)
        FrameBoxHair->Stretch(FrameStepX, FrameStepY);
    else
        FrameBoxHair->Nudge(FrameStepX, FrameStepY);
}

void HairOverlay::SpeedButton3MouseUp()
{
    TimerFrame->stop();
}

void HairOverlay::b1Click(int tag)
{
    setSteps(tag);
    if (FrameBoxHair)
        FrameBoxHair->Nudge(FrameStepX, FrameStepY);
}

void HairOverlay::b5Click(int tag)
{
    setSteps(tag);
    if (FrameBoxHair)
        FrameBoxHair->Stretch(FrameStepX, FrameStepY);
}

void HairOverlay::ConnectFrameButtons(FrameControlsPanel* panel)
{
    for (FrameButton* button : panel->frameButtons()) {
        const int tag = button->Tag;
        if (IsMoveTag(tag)) {
            connect(button, &FrameButton::mouseDown, this, &HairOverlay::b1MouseDown);
            connect(button, &QAbstractButton::clicked, this, [this, tag] { b1Click(tag); });
        } else {
            connect(button, &FrameButton::mouseDown, this, &HairOverlay::b5MouseDown);
            connect(button, &QAbstractButton::clicked, this, [this, tag] { b5Click(tag); });
        }
        connect(button, &FrameButton::mouseUp, this, &HairOverlay::SpeedButton3MouseUp);
    }
    connect(panel->SpeedButton9, &QAbstractButton::clicked, this, &HairOverlay::SpeedButton9Click);
}

void HairOverlay::HideAll()
{
    if (FrameBoxHair)
        FrameBoxHair->HideAll();
}

void HairOverlay::ShowAll()
{
    if (FrameBoxHair)
        FrameBoxHair->ShowAll();
}

void HairOverlay::ShowHair()
{
    if (ImageHair)
        ImageHair->show();
}

QImage HairOverlay::hairPicture() const
{
    return ImageHair ? ImageHair->picture() : QImage();
}

QRect HairOverlay::hairBounds() const
{
    return ImageHair ? ImageHair->geometry() : QRect();
}
