#include "HairOverlay.h"

#include "FrameControls.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "PixelOps.h"
#include "TFrameBox.h"
#include "Threads.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>
#include <cmath>
#include <vector>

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

QImage SoftHairEdgeAlpha(const QImage& original, const QImage& thresholded, QRgb transparent)
{
    if (thresholded.format() != QImage::Format_RGB32)
        return {};
    const int width = thresholded.width();
    const int height = thresholded.height();
    const bool haveOriginal =
        original.size() == thresholded.size() && original.format() == QImage::Format_RGB32;
    const QRgb key = transparent & RGB_MASK;
    auto isHair = [&](int x, int y) {
        return (reinterpret_cast<const QRgb*>(thresholded.constScanLine(y))[x] & RGB_MASK) != key;
    };
    auto lightness = [&](int x, int y) {
        const QRgb c = reinterpret_cast<const QRgb*>(original.constScanLine(y))[x];
        return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000.0;
    };

    constexpr int kReach = 2;
    constexpr double kFade = 2.2;
    QImage alpha(width, height, QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        uchar* out = alpha.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (isHair(x, y)) {
                out[x] = 255;
                continue;
            }
            // A left-out pixel near the hair: how near, and how light the photograph's hair
            // is next to it.
            double nearest = kFade;
            double hairSum = 0;
            int hairCount = 0;
            for (int dy = -kReach; dy <= kReach; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= height)
                    continue;
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= width || !isHair(xx, yy))
                        continue;
                    nearest = std::min(nearest, std::sqrt(double(dx * dx + dy * dy)));
                    if (haveOriginal) {
                        hairSum += lightness(xx, yy);
                        ++hairCount;
                    }
                }
            }
            double cover = 1.0 - nearest / kFade;
            if (hairCount > 0 && nearest < kFade) {
                // The photograph's own antialiasing, which the threshold turned white: a pixel
                // halfway between the hair and white is half hair.
                const double hair = hairSum / hairCount;
                if (hair < 254.0)
                    cover = std::max(
                        cover, std::clamp((255.0 - lightness(x, y)) / (255.0 - hair), 0.0, 1.0));
            }
            out[x] = uchar(std::clamp(std::lround(255.0 * cover), 0L, 254L));
        }
    }
    return alpha;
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

// The pictures shown for a hairstyle read from a file, with a tint; with Masked, also the
// picture as drawn without soft edges. Safe on any thread.
HairOverlay::Prepared prepareHairstyle(const ImageIO::DecodeResult& read, const HairTint& tint,
                                       bool masked)
{
    HairOverlay::Prepared hair;
    if (!read.ok())
        return hair;
    hair.ok = true;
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
    // The picture as read keeps the light edge pixels that the threshold whitens: soft edges
    // are drawn from them.
    hair.unthresholded = picture;
    if (isProcessable(picture))
        PixelOps::threshold(picture, kHairThreshold);
    // Also a picture shown as read becomes the undo state, so that a new tint never brings
    // back the previous hairstyle.
    hair.undo = picture;
    hair.transparent = HairTransparentColor(picture);
    hair.tint = tint;
    if (isProcessable(picture))
        PixelOps::addRgb(picture, tint.Red, tint.Green, tint.Blue);
    hair.tinted = picture;
    if (masked)
        hair.masked = PictureControl::maskPicture(picture, hair.transparent, QImage());
    return hair;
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

void HairOverlay::ReadAhead(const QString& fileName)
{
    ReadAhead([fileName] { return fileName; });
}

void HairOverlay::ReadAhead(std::function<QString()> whichFile)
{
    m_readAhead = QtConcurrent::run(
        Threads::AwayFromHere([whichFile = std::move(whichFile), tint = Hair.Tint] {
            const QString name = whichFile();
            const QString path = name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
            if (path.isEmpty() || !IsHairstyleFileType(path))
                return Prepared();
            Prepared hair = prepareHairstyle(readHairstyle(path), tint, true);
            hair.path = path;
            return hair;
        }));
}

void HairOverlay::LoadHairstyle(const QString& fileName)
{
    Hair.FileName = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    // A picture read ahead is for this call only: taken when it is of the file asked for
    // (waited for while still being read), dropped otherwise.
    const QFuture<Prepared> ahead = std::exchange(m_readAhead, {});
    if (Hair.FileName.isEmpty() || !QFileInfo(Hair.FileName).isFile())
        return;
    if (!IsHairstyleFileType(Hair.FileName))
        return;
    Prepared hair = ahead.isValid() ? ahead.result() : Prepared();
    if (hair.path != Hair.FileName)
        hair = prepareHairstyle(readHairstyle(Hair.FileName), Hair.Tint, false);
    if (!hair.ok || !ImageHair)
        return;
    // Tinted ahead with another tint than the one now: tinted again from the undo state.
    if (hair.tint != Hair.Tint) {
        hair.tinted = hair.undo;
        if (isProcessable(hair.tinted))
            PixelOps::addRgb(hair.tinted, Hair.Tint.Red, Hair.Tint.Green, Hair.Tint.Blue);
        hair.masked = QImage();
    }
    m_unthresholded = hair.unthresholded;
    m_undo = hair.undo;
    m_transparentColour = hair.transparent;

    ImageHair->setTransparentColor(m_transparentColour);
    ImageHair->setPicture(hair.tinted, hair.masked);
    updateEdgeAlpha();
    FrameBoxHair->Attach(ImageHair);
}

void HairOverlay::SetSoftEdges(bool on)
{
    if (m_softEdges == on)
        return;
    m_softEdges = on;
    updateEdgeAlpha();
}

void HairOverlay::updateEdgeAlpha()
{
    if (!ImageHair)
        return;
    // The fade comes from the untinted picture, so a tint never moves it.
    ImageHair->setEdgeAlpha(m_softEdges && isProcessable(m_undo)
                                ? SoftHairEdgeAlpha(m_unthresholded, m_undo, m_transparentColour)
                                : QImage());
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
