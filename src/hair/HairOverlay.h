#pragma once

#include "HairCompositor.h"
#include "ImageIO.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QTimer>

#include <functional>

class FrameControlsPanel;
class PictureControl;
class PictureView;

class TFrameBox;

// The hair tint, stored blue, green, red. Red 60, green 40, blue 20 is the program's
// default hair colour.
struct HairTint
{
    quint8 Blue = 20;
    quint8 Green = 40;
    quint8 Red = 60;

    friend bool operator==(const HairTint&, const HairTint&) = default;
};

// The current hairstyle: the file last asked for and the tint.
struct THairProp
{
    QString FileName;
    HairTint Tint;
};

// Channel values above this become 255, turning the light background of a hairstyle
// photograph into pure white.
inline constexpr int kHairThreshold = HairCompositor::kThreshold;

// The whole face picture, where a reset puts the hair picture.
inline constexpr int kFacePictureWidth = 228;
inline constexpr int kFacePictureHeight = 314;

// True for the picture types a hairstyle may have: the file's extension, lower-cased and cut
// to four characters with its full stop, is ".bmp", ".jpg" or ".tif" (so ".tiff" and ".JPG"
// pass, ".jpeg" does not).
bool IsHairstyleFileType(const QString& path);

// The colour left out and the soft edges' alpha: see HairCompositor.
inline QRgb HairTransparentColor(const QImage& thresholded)
{
    return HairCompositor::TransparentColor(thresholded);
}
inline QImage SoftHairEdgeAlpha(const QImage& original, const QImage& thresholded, QRgb transparent)
{
    return HairCompositor::SoftEdgeAlpha(original, thresholded, transparent);
}

// The hair overlay over the face view: the picture control ImageHair with the thresholded,
// tinted hairstyle, the frame box FrameBoxHair that places it, and the frame buttons' hold
// state with its timer. The frame box is passive here: its outline is never drawn and it
// ignores the mouse; the buttons move and stretch the picture.
class HairOverlay : public QObject
{
    Q_OBJECT
public:
    explicit HairOverlay(QObject* parent = nullptr);
    ~HairOverlay() override;

    // Creates ImageHair and, above it, FrameBoxHair (filling the view) on the face view's
    // overlay parent. Called once.
    void AttachFaceView(PictureView* faceView);

    // Lays a hairstyle picture over the face at the place and size of the previous one.
    // An empty name, a missing file, a refused type or a picture that cannot be decoded leave
    // the previous hairstyle as it is (Hair.FileName holds the name asked for all the same).
    void LoadHairstyle(const QString& fileName);
    // Starts reading the picture of a hairstyle file on a worker thread, ahead of the
    // LoadHairstyle that is to follow, and making there what that shows (thresholded, tinted
    // with the tint of now, and as drawn): the first LoadHairstyle after it takes all that when
    // it names that same file (and reads its own otherwise); either way the read ahead is
    // taken or dropped then, once.
    void ReadAhead(const QString& fileName);
    // The same for the file that WhichFile names, called on the worker thread first (a listing
    // of a folder, say); an empty name reads nothing.
    void ReadAhead(std::function<QString()> whichFile);
    // Tints the hair anew from its thresholded, untinted state; tints never add up.
    void ApplyTint(const HairTint& tint);
    // Returns the picture to its thresholded, untinted state (the single undo state).
    void UndoHair();

    // The hair picture over the whole face picture, and the frame around it.
    void ResetHairRect();
    // The hair picture at Bounds (face picture pixels), and the frame around it, as a reset
    // puts it over the whole picture: the frame buttons go on from there.
    void PlaceHair(const QRect& bounds);

    // The frame buttons. A press starts the hold (one step per tick of TimerFrame), the
    // release ends it, and the click that follows a release over the button does one more
    // step. Move buttons use b1MouseDown / b1Click, stretch buttons b5MouseDown / b5Click.
    void b1MouseDown(int tag);
    void b5MouseDown(int tag);
    void b1Click(int tag);
    void b5Click(int tag);
    void SpeedButton3MouseUp();
    void SpeedButton9Click() { ResetHairRect(); }
    void TimerFrameTimer();

    // The Make-up page hides the hair picture with its frame box; the Hairstyle page shows
    // them again.
    void HideAll();
    void ShowAll();
    // Shows the hair picture (the random show does after colouring it).
    void ShowHair();

    // Soft edges: the hair is drawn fading over its outermost pixels instead of the exact
    // colour key. Off until set; the hairstyle files are not touched.
    void SetSoftEdges(bool on);
    bool SoftEdges() const { return m_softEdges; }

    // Natural hair: the hair's own soft edges and shading, in the picked colour, with a shadow
    // on the face under it and matched to the face picture's sharpness, grain and lighting
    // (see HairCompositor). Off until set; the frame and the tint stay as they are, only the
    // drawing changes. Soft edges do not apply while it is on.
    void SetNatural(bool on);
    bool Natural() const { return m_natural; }
    // The face the hair lies over, which natural hair matches.
    void SetFacePicture(const QImage& face);

    // For composing gallery pictures: the tinted hairstyle, the colour it leaves out and its
    // place over the face view.
    QImage hairPicture() const;
    QRgb hairTransparentColor() const { return m_transparentColour; }
    QRect hairBounds() const;

    THairProp Hair;
    bool FrameStretchMode = false;
    int FrameStepX = 0;
    int FrameStepY = 0;
    QTimer* TimerFrame;
    PictureControl* ImageHair = nullptr;
    TFrameBox* FrameBoxHair = nullptr;

    // The thresholded, untinted picture that a new tint starts from.
    const QImage& undoState() const { return m_undo; }

    // Wires the frame buttons and the reset button of a panel to this overlay.
    void ConnectFrameButtons(FrameControlsPanel* panel);

    // A hairstyle's pictures as the overlay shows them, made from its file.
    struct Prepared
    {
        // The file read, as an absolute path; empty where none was.
        QString path;
        bool ok = false;
        QImage unthresholded;
        QImage undo;
        QRgb transparent = 0;
        HairTint tint;
        QImage tinted;
        // Tinted as drawn without soft edges; null where not made.
        QImage masked;
    };

private:
    void setSteps(int tag);
    void updateEdgeAlpha();
    // Shows the loaded hairstyle in the look now chosen, with the tint of now.
    void showHair();

    HairCompositor::NaturalLayers m_naturalLayers;
    HairCompositor::FaceLook m_faceLook;
    QImage m_face;
    bool m_faceMeasured = false;
    bool m_natural = false;

    QImage m_undo;
    QImage m_unthresholded;
    // A hairstyle being read ahead.
    QFuture<Prepared> m_readAhead;

    QRgb m_transparentColour = qRgb(255, 255, 255);
    bool m_softEdges = false;
};
