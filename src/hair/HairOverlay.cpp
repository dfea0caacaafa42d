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
#include <cmath>
#include <utility>
#include <vector>

bool IsHairstyleFileType(const QString& path)
{
    // Only the last part of the path is searched, so a dot in a folder name does not count as an
    // extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = name.mid(dot).toLower().left(4);
    return ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg") ||
           ext == QLatin1String(".tif");
}

namespace {

// Keeps the frame box over the whole face view as the view changes size.
class FillParent : public QObject
{
public:
    // The filter is a child of the widget it resizes, so it is deleted with it and m_child cannot
    // outlive its use here. The first setGeometry is needed because the filter sees only later
    // resizes.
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
        // Returning false lets the parent handle its own resize as well.
        return false;
    }

private:
    QWidget* m_child;
};

// The pictures the overlay thresholds and tints: 24-bit colour. A picture with transparent
// pixels of its own is shown as read.
bool isProcessable(const QImage& image)
{
    // A null image has an invalid format and fails this test too, which covers the time before the
    // first load.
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
    // A picture with an alpha channel (a ".bmp" or ".tif" from another program) is laid on
    // white first, as it would look on paper: its clear parts become the white background
    // that the threshold and the transparent colour expect.
    QImage picture = HairCompositor::FlattenOnWhite(read.image);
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
        hair.masked = HairCompositor::MaskKeyed(picture, hair.transparent, QImage());
    return hair;
}

} // namespace

HairOverlay::HairOverlay(QObject* parent) : QObject(parent), TimerFrame(new QTimer(this))
{
    // Ten steps a second while a button is held. The timer is started by the mouse-down handlers
    // only.
    TimerFrame->setInterval(100);
    connect(TimerFrame, &QTimer::timeout, this, &HairOverlay::TimerFrameTimer);
}

HairOverlay::~HairOverlay() = default;

// Both controls belong to the view's overlay parent, not to this object, which keeps plain
// pointers to them.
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
    // Attach reads the picture's geometry as the frame, so it has to follow the setGeometry above.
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
    m_naturalLayers = {};

    if (m_natural) {
        showHair();
    } else {
        ImageHair->setTransparentColor(m_transparentColour);
        ImageHair->setPicture(hair.tinted, hair.masked);
        updateEdgeAlpha();
    }
    FrameBoxHair->Attach(ImageHair);
}

void HairOverlay::SetNatural(bool on)
{
    if (m_natural == on)
        return;
    m_natural = on;
    showHair();
}

void HairOverlay::SetFacePicture(const QImage& face)
{
    // Measured only when natural hair needs it, so that the classic look costs nothing.
    m_face = face;
    m_faceMeasured = false;
    if (m_natural)
        showHair();
}

void HairOverlay::showHair()
{
    if (!ImageHair || m_undo.isNull())
        return;
    if (m_natural && isProcessable(m_undo)) {
        if (!m_faceMeasured) {
            const HairCompositor::FaceLook look = HairCompositor::MeasureFace(m_face);
            m_faceMeasured = true;
            if (!(look == m_faceLook))
                m_naturalLayers = {};
            m_faceLook = look;
        }
        if (m_naturalLayers.isNull())
            m_naturalLayers = HairCompositor::PrepareNatural(m_unthresholded, m_faceLook);
        ImageHair->setTransparent(false);
        ImageHair->setSmooth(true);
        ImageHair->setEdgeAlpha(QImage());
        ImageHair->setPicture(HairCompositor::TintNatural(m_naturalLayers, Hair.Tint.Red,
                                                          Hair.Tint.Green, Hair.Tint.Blue));
        return;
    }
    ImageHair->setTransparent(true);
    ImageHair->setSmooth(false);
    ImageHair->setTransparentColor(m_transparentColour);
    QImage tinted = m_undo;
    if (isProcessable(tinted))
        PixelOps::addRgb(tinted, Hair.Tint.Red, Hair.Tint.Green, Hair.Tint.Blue);
    ImageHair->setPicture(tinted);
    updateEdgeAlpha();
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
    if (!ImageHair || m_natural)
        return;
    // The fade comes from the untinted picture, so a tint never moves it.
    ImageHair->setEdgeAlpha(m_softEdges && isProcessable(m_undo)
                                ? SoftHairEdgeAlpha(m_unthresholded, m_undo, m_transparentColour)
                                : QImage());
}

void HairOverlay::UndoHair()
{
    // Natural hair is coloured anew from the prepared hairstyle on every tint.
    if (ImageHair && !m_undo.isNull() && !m_natural)
        ImageHair->setPicture(m_undo);
}

void HairOverlay::ApplyTint(const HairTint& tint)
{
    Hair.Tint = tint;
    if (m_natural) {
        showHair();
        return;
    }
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
    // Attach takes over the new bounds as the frame and also saves them as the base for zooming.
    FrameBoxHair->Attach(ImageHair);
}

void HairOverlay::PlaceHair(const QRect& bounds)
{
    if (!ImageHair || bounds.isEmpty())
        return;
    ImageHair->setGeometry(bounds);
    FrameBoxHair->Attach(ImageHair);
}

void HairOverlay::setSteps(int tag)
{
    const QPoint step = FrameStepForTag(tag);
    FrameStepX = step.x();
    FrameStepY = step.y();
}

// The first tick comes 100 ms after the press, so a quick press moves nothing until its click. A
// hold of about 350 ms gives three ticks, and the click adds a fourth step.
void HairOverlay::b1MouseDown(int tag)
{
    FrameStretchMode = false;
    setSteps(tag);
    TimerFrame->start();
}

void HairOverlay::b5MouseDown(int tag)
{
    // The timer serves both kinds of button and reads this flag at every tick, so it is set before
    // the start.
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

// The click calls Nudge directly and does not depend on FrameStretchMode, so it also works when
// the button is triggered from the keyboard without a mouse press.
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

// Call this once for a panel: a second call would connect everything twice and double each step.
void HairOverlay::ConnectFrameButtons(FrameControlsPanel* panel)
{
    for (FrameButton* button : panel->frameButtons()) {
        const int tag = button->Tag;
        if (IsMoveTag(tag)) {
            connect(button, &FrameButton::mouseDown, this, &HairOverlay::b1MouseDown);
            // The clicked signal carries a checked state, not a tag, so the lambda supplies the
            // tag as it was when connected.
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

// Before AttachFaceView this is a null image, and hairBounds is likewise a null rectangle.
QImage HairOverlay::hairPicture() const
{
    return ImageHair ? ImageHair->picture() : QImage();
}

QRect HairOverlay::hairBounds() const
{
    return ImageHair ? ImageHair->geometry() : QRect();
}
