#include "TFormAddHair.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "DialogService.h"
#include "ExpertDialogs.h"
#include "ExpertIcons.h"
#include "ExpertOpening.h"
#include "ExpertPictures.h"
#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FilePlaces.h"
#include "FormattingArea.h"
#include "FormattingTab.h"
#include "HairBrush.h"
#include "HairCompositor.h"
#include "HairCutOut.h"
#include "HelpService.h"
#include "ImageIO.h"
#include "InstallLayout.h"
#include "ModalResult.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The brush's radius in pixels of the hairstyle picture.
constexpr int kHairBrushRadius = 7;

QToolButton* addToolButton(QToolBar* bar, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setToolTip(hint);
    button->setAccessibleName(hint.trimmed());
    button->setIcon(icon);
    button->setIconSize(QSize(38, 36));
    button->setFixedSize(45, 42);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

} // namespace

TFormAddHair::TFormAddHair(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("FormAddHair"));
    setWindowTitle(tr("Add hairstyles expert"));
    setFixedSize(605, 490);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(tr("Keys for the frame"));
    Edit1->setGeometry(0, 0, 20, 20);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The tool bar hides the keyboard's edit box lying behind it.
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setIconSize(QSize(38, 36));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(46);
    layout->addWidget(ToolBar1);
    bOpen = addToolButton(ToolBar1, tr("Open graphic hairstyle file"), ExpertIcon("open"));
    bZoomIn =
        addToolButton(ToolBar1, tr("Decrease the face if it is too large"), ExpertIcon("zoom-out"));
    bRotate = addToolButton(ToolBar1, tr("Rotate"), ExpertIcon("rotate"));
    bUndo = addToolButton(ToolBar1, tr("Undo"), ExpertIcon("undo"));
    bSave = addToolButton(ToolBar1, tr("Save hairstyle"), ExpertIcon("save"));
    bCutOutHair = addToolButton(ToolBar1, tr("Cut out the hair"), ExpertIcon("hair-cut-out"));
    bCutOutHair->setObjectName(QStringLiteral("bCutOutHair"));
    bCutOutHair->setText(tr("Cut out the hair"));
    bHairBrushAdd = addToolButton(ToolBar1, tr("Paint hair back where the cut left it out"),
                                  ExpertIcon("hair-brush-add"));
    bHairBrushAdd->setObjectName(QStringLiteral("bHairBrushAdd"));
    bHairBrushTake = addToolButton(ToolBar1, tr("Take away what the cut took for hair"),
                                   ExpertIcon("hair-brush-take"));
    bHairBrushTake->setObjectName(QStringLiteral("bHairBrushTake"));
    for (QToolButton* brush : {bHairBrushAdd, bHairBrushTake}) {
        brush->setCheckable(true);
        brush->setEnabled(false);
    }
    bHelp = addToolButton(ToolBar1, tr("Help"), ExpertIcon("help"));
    bClose = addToolButton(ToolBar1, tr("Close"), ExpertIcon("close"));
    Edit1->lower();

    Panel2 = new FormattingArea(QPoint(95, 41), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    layout->addWidget(Panel2, 1);
    PanePaint = Panel2->PanePaint;
    ImageFace = Panel2->ImageFace;
    ImageShape = Panel2->ImageShape;
    FrameBoxFormat = Panel2->FrameBoxFormat;

    connect(bOpen, &QToolButton::clicked, this, &TFormAddHair::bOpenClick);
    m_photoOpening = new PhotoOpening(m_context, this, bOpen, kRecentHairPhotosValue,
                                      [this](const QString& path) { return OpenPhotograph(path); });
    m_formatting = std::make_unique<FormattingTab>(m_context, this, Panel2, Edit1);
    m_formatting->setPhotoOpening(m_photoOpening);
    connect(bZoomIn, &QToolButton::clicked, this, &TFormAddHair::bZoomInClick);
    connect(bRotate, &QToolButton::clicked, this, &TFormAddHair::bRotateClick);
    connect(bUndo, &QToolButton::clicked, this, &TFormAddHair::bUndoClick);
    // Ctrl+Z does what the Undo button does.
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, [this] {
        if (bUndo->isEnabled())
            bUndo->click();
    });
    connect(bSave, &QToolButton::clicked, this, &TFormAddHair::bSaveClick);
    connect(bCutOutHair, &QToolButton::clicked, this, &TFormAddHair::bCutOutHairClick);
    connect(bHairBrushAdd, &QToolButton::clicked, this, [this] { chooseHairBrush(bHairBrushAdd); });
    connect(bHairBrushTake, &QToolButton::clicked, this,
            [this] { chooseHairBrush(bHairBrushTake); });
    connect(bHelp, &QToolButton::clicked, this, &TFormAddHair::bHelpClick);
    connect(bClose, &QToolButton::clicked, this, &TFormAddHair::bCloseClick);
    connect(FrameBoxFormat, &TFrameBox::mouseDown, this, &TFormAddHair::FrameBoxFormatMouseDown);

    InstallDir =
        m_context.installDir.isEmpty() ? InstallLayout::programInstallDir() : m_context.installDir;

    // The window sees every key before the focused control does.
    installEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(this);
}

TFormAddHair::~TFormAddHair() = default;

// Looks in three places in turn: the dialog set or found before, one directly under the owner
// window, and at last a new one owned by this expert. The pointer is kept, so later calls return
// the same dialog.
TFormSaveHair* TFormAddHair::saveHairDialog()
{
    if (!m_saveHair && parentWidget()) {
        // The program makes one category dialog beside the experts; it keeps the choice.
        m_saveHair =
            parentWidget()->findChild<TFormSaveHair*>(QString(), Qt::FindDirectChildrenOnly);
    }
    if (!m_saveHair)
        m_saveHair = new TFormSaveHair(m_context, this);
    return m_saveHair;
}

void TFormAddHair::setLandmarks(FaceLandmarks* landmarks)
{
    if (m_landmarks == landmarks)
        return;
    if (m_landmarks)
        disconnect(m_landmarks, nullptr, this, nullptr);
    m_landmarks = landmarks;
    if (m_landmarks)
        connect(m_landmarks, &FaceLandmarks::loaded, this, &TFormAddHair::updateCutOutButton);
    updateCutOutButton();
}

void TFormAddHair::updateCutOutButton()
{
    // The button stays enabled while the model loads or when it is missing: a click says why
    // nothing can be cut out rather than leaving the user to guess at a greyed button.
    const QString hint = tr("Cut out the hair");
    if (m_landmarks && !m_landmarks->ready() && !m_landmarks->loading())
        bCutOutHair->setToolTip(hint + QLatin1Char('\n') + m_landmarks->reason());
    else
        bCutOutHair->setToolTip(hint);
}

void TFormAddHair::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; it needs no new placing and no new read of the template.
    if (event->spontaneous())
        return;
    if (!m_placed) {
        // The first showing puts the window in the middle of the screen; later ones keep
        // wherever the user moved it.
        m_placed = true;
        // With an available area of 1920 x 1040 at (0, 0) the centre is (959, 519); the centre of
        // the 605 x 490 window is (302, 244), so the window moves to (657, 275).
        if (QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    FormShow();
}

void TFormAddHair::FormShow()
{
    Panel2->bringToFront();
    // The owner's landmarks when none were handed over (the main window keeps them on its
    // make-up page), so the model is loaded once for the program.
    if (!m_landmarks) {
        if (QWidget* owner = parentWidget())
            setLandmarks(owner->findChild<FaceLandmarks*>());
    }
    if (m_landmarks)
        m_landmarks->load();
    // The photograph, its path and the frame stay as the last use left them.
    QString error;
    if (!Panel2->loadTemplate(ShapeTemplateFile(InstallDir, 1), &error))
        showError(error);
}

void TFormAddHair::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the expert: its photograph and frame would be gone from sight with a
    // stray key. The close button and the close box close it.
    if (m_formatting->takesEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

bool TFormAddHair::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool brushing = bHairBrushAdd->isChecked() || bHairBrushTake->isChecked();
    if (brushing && (watched == FrameBoxFormat || watched == ImageFace) &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
         type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)) {
        // While a brush is chosen the picture is painted on, and the frame stays where it is.
        const auto* e = static_cast<QMouseEvent*>(event);
        const QPointF at = toCutPicture(static_cast<QWidget*>(watched), e->position().toPoint());
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
            e->button() == Qt::LeftButton && !cutOutHair().isNull()) {
            m_brushUndo.append(m_cutHair);
            m_brushHeld = true;
            m_lastBrush = at;
            paintHairBrush(at);
        } else if (type == QEvent::MouseMove && m_brushHeld) {
            paintHairBrush(at);
        } else if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) {
            m_brushHeld = false;
        }
        return true;
    }
    const bool used = m_formatting->routeKeys(
        watched, event,
        [this](int key, Qt::KeyboardModifiers modifiers, bool* handled) {
            FormKeyDown(key, modifiers, handled);
        },
        [this](int key, Qt::KeyboardModifiers modifiers) { Edit1KeyDown(key, modifiers); });
    return used || QDialog::eventFilter(watched, event);
}

void TFormAddHair::FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool* handled)
{
    const bool taken = ExpertShortcut(
        key, modifiers, [this] { bOpenClick(); }, m_context.help,
        [this] {
            if (bUndo->isEnabled())
                bUndo->click();
        });
    if (handled)
        *handled = taken;
}

void TFormAddHair::Edit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    FrameBoxFormat->KeyMove(key, modifiers);
}

// A press on the frame box hands the keyboard to Edit1, whose keys Edit1KeyDown passes back to the
// frame box.
void TFormAddHair::FrameBoxFormatMouseDown()
{
    Edit1->setFocus(Qt::MouseFocusReason);
}

void TFormAddHair::showError(const QString& text)
{
    m_formatting->showError(text);
}

void TFormAddHair::bOpenClick()
{
    const QString path = m_formatting->askForPhotograph(PhotoFileName);
    if (!path.isEmpty())
        OpenPhotograph(path);
}

bool TFormAddHair::OpenPhotograph(const QString& path)
{
    if (!m_formatting->openPhotograph(path))
        return false;
    PhotoFileName = path;
    m_unsaved = true;
    dropCut();
    return true;
}

void TFormAddHair::bZoomInClick()
{
    if (m_formatting->halve())
        dropCut();
}

void TFormAddHair::bRotateClick()
{
    if (m_formatting->rotate(m_rotateDialog))
        dropCut();
}

void TFormAddHair::bUndoClick()
{
    // The brush's strokes go back one by one before the photograph does.
    if (!m_brushUndo.isEmpty() && !cutOutHair().isNull()) {
        m_cutHair = m_brushUndo.takeLast();
        showCut();
        return;
    }
    if (!Panel2->hasPicture() || PhotoFileName.isEmpty())
        return;
    dropCut();
    m_formatting->reload(PhotoFileName);
}

void TFormAddHair::bSaveClick()
{
    if (!SaveHairstyle())
        return;
    if (!m_context.dialogs)
        return;
    // Yes goes on with the next photograph and No closes the expert; the question dismissed
    // (Esc, its close box) leaves the expert as it is.
    switch (m_context.dialogs->warningYesNo(this, tr("Do you add a new hairstyle?"))) {
    case DialogService::Yes:
        bOpenClick();
        break;
    case DialogService::No:
        bCloseClick();
        break;
    default:
        break;
    }
}

void TFormAddHair::setMainFaceView(const PictureView* view)
{
    m_mainFaceView = view;
}

QImage TFormAddHair::currentFace()
{
    if (!m_mainFaceView && parentWidget()) {
        const QList<PictureView*> views =
            parentWidget()->findChildren<PictureView*>(QStringLiteral("Makeup1"));
        if (!views.isEmpty())
            m_mainFaceView = views.constFirst();
    }
    if (!m_mainFaceView)
        return {};
    const QImage& face = m_mainFaceView->picture();
    if (face.size() != QSize(kShapePictureWidth, kShapePictureHeight))
        return {};
    return face.convertToFormat(QImage::Format_RGB32);
}

QImage TFormAddHair::cutOutHair() const
{
    if (m_cutHair.isNull() || ImageFace->picture().cacheKey() != m_cutPictureKey)
        return {};
    return m_cutHair;
}

bool TFormAddHair::bCutOutHairClick()
{
    if (!Panel2->hasPicture())
        return false;
    const auto tell = [this](const QString& text) {
        if (m_context.dialogs)
            m_context.dialogs->information(this, text);
    };
    if (!m_landmarks) {
        tell(tr("The face landmarks are not available, so the face cannot be found."));
        return false;
    }
    if (!m_landmarks->ready()) {
        if (m_landmarks->loading()) {
            BusyCursor busy;
            m_landmarks->waitForLoaded();
        }
        if (!m_landmarks->ready()) {
            tell(tr("The face cannot be found: %1").arg(m_landmarks->reason()));
            return false;
        }
    }
    BusyCursor busy;
    const QImage photo = ImageFace->picture().convertToFormat(QImage::Format_RGB32);
    const std::vector<FaceDetection> faces = m_landmarks->detectAll(photo);
    if (faces.empty()) {
        tell(tr("No face was found in the picture, so its hair cannot be cut out. Save keeps "
                "the part under the outline."));
        return false;
    }
    // The face lying nearest where the template wants the eyes: the one the user placed there.
    const FaceFeatures target = ShapeFeatures(InstallDir, 1);
    const QPointF eyes = (target.LeftEye + target.RightEye) / 2.0 + QPointF(ImageShape->pos()) -
                         QPointF(ImageFace->pos());
    const QPointF at(eyes.x() * photo.width() / std::max(1, ImageFace->width()),
                     eyes.y() * photo.height() / std::max(1, ImageFace->height()));
    const int chosen = std::max(0, ChooseFace(faces, at));
    const std::optional<PlacedFace> placed = PlaceFace(photo, faces[size_t(chosen)].Points, target);
    if (!placed) {
        tell(tr("The face is too small in the picture to be fitted."));
        return false;
    }
    const HairCutOutResult cut = CutOutHair(placed->Picture, placed->Points, placed->Outside);
    if (!cut.ok()) {
        showError(cut.Error);
        return false;
    }

    // The preview: the hair as the face view draws it, over the current face or, with none,
    // over the photograph's own face, lying exactly under the template.
    QImage face = currentFace();
    if (face.isNull())
        face = placed->Picture;
    m_cutFace = face.size() == cut.Picture.size() ? face : face.scaled(cut.Picture.size());
    m_cutPlaced = placed->Picture.convertToFormat(QImage::Format_RGB32);
    m_cutHair = cut.Picture;
    m_brushUndo.clear();
    ImageFace->setGeometry(QRect(ImageShape->pos(), cut.Picture.size()));
    showCut();
    FrameBoxFormat->Attach(ImageFace);
    FrameBoxFormat->RepaintBox();
    updateHairBrush();
    return true;
}

void TFormAddHair::showCut()
{
    const QImage preview = HairCompositor::ComposeHair(
        m_cutFace, HairCompositor::DrawnHair(m_cutHair, HairCompositor::Look{}),
        QRectF(QPointF(0, 0), QSizeF(m_cutHair.size())), false);
    ImageFace->setPicture(preview);
    m_cutPictureKey = ImageFace->picture().cacheKey();
}

void TFormAddHair::dropCut()
{
    m_cutHair = QImage();
    m_cutFace = QImage();
    m_cutPlaced = QImage();
    m_brushUndo.clear();
    m_brushHeld = false;
    updateHairBrush();
}

void TFormAddHair::updateHairBrush()
{
    const bool cut = !m_cutHair.isNull();
    for (QToolButton* brush : {bHairBrushAdd, bHairBrushTake}) {
        brush->setEnabled(cut);
        if (!cut)
            brush->setChecked(false);
    }
    chooseHairBrush(nullptr);
}

void TFormAddHair::chooseHairBrush(QToolButton* button)
{
    // One brush at a time; clicking the chosen one again puts the frame back under the mouse.
    if (button && button->isChecked()) {
        QToolButton* other = button == bHairBrushAdd ? bHairBrushTake : bHairBrushAdd;
        other->setChecked(false);
    }
    m_brushHeld = false;
    const bool brushing = bHairBrushAdd->isChecked() || bHairBrushTake->isChecked();
    if (!brushing) {
        FrameBoxFormat->unsetCursor();
        return;
    }
    // A ring the size of the brush, as it lies on the picture.
    const int diameter = 2 * kHairBrushRadius + 1;
    QPixmap ring(diameter + 2, diameter + 2);
    ring.fill(Qt::transparent);
    {
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawEllipse(QRectF(1.5, 1.5, diameter - 1, diameter - 1));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawEllipse(QRectF(1.5, 1.5, diameter - 1, diameter - 1));
    }
    FrameBoxFormat->setCursor(QCursor(ring));
}

QPointF TFormAddHair::toCutPicture(const QWidget* from, QPoint at) const
{
    const QPoint onControl = ImageFace->mapFromGlobal(from->mapToGlobal(at));
    const QSize picture = ImageFace->picture().size();
    return {(onControl.x() + 0.5) * picture.width() / std::max(1, ImageFace->width()),
            (onControl.y() + 0.5) * picture.height() / std::max(1, ImageFace->height())};
}

void TFormAddHair::paintHairBrush(QPointF onPicture)
{
    const HairBrushMode mode =
        bHairBrushAdd->isChecked() ? HairBrushMode::Add : HairBrushMode::TakeAway;
    // The dabs along the way, a third of the brush apart, so a quick stroke leaves no gaps.
    const QPointF step = onPicture - m_lastBrush;
    const int steps =
        std::max(1, int(std::ceil(std::hypot(step.x(), step.y()) / (kHairBrushRadius / 3.0))));
    QRect changed;
    for (int i = 1; i <= steps; ++i)
        changed |= PaintHairBrush(m_cutHair, m_cutPlaced, m_lastBrush + step * i / steps,
                                  kHairBrushRadius, mode);
    m_lastBrush = onPicture;
    if (!changed.isEmpty())
        showCut();
}

bool TFormAddHair::SaveHairstyle()
{
    if (!Panel2->hasPicture())
        return false;
    // The hairstyle is the part of the photograph under the template: without the template
    // there is nothing to save, and the user learns which file is missing.
    QString error;
    if (!Panel2->ensureTemplate(ShapeTemplateFile(InstallDir, 1), &error)) {
        showError(error);
        return false;
    }
    TFormSaveHair* dialog = saveHairDialog();
    if (ExecOver(*dialog, *this, m_context.modal) != mrOk)
        return false;

    // Beside a read-only installation the hairstyle goes into the user's data folder, numbered
    // past the installation's hairstyles of its category.
    const FilePlaces places(InstallDir, m_context.userDir);
    const QString folder = places.userHairFolder(dialog->category());
    // The installation's own folders are there or the installation is broken, which the
    // writer's message then says; the user's are made with their first file.
    if (places.apart())
        FilePlaces::MakeFolder(folder);
    const QString path =
        HairstylePath(folder, NextHairstyleNumber(places.hairFolders(dialog->category())));
    bool written = false;
    {
        BusyCursor busy;
        // The hair cut out while its preview is still shown; otherwise the part under the
        // template, as always.
        const QImage cut = cutOutHair();
        const QImage hairstyle = cut.isNull() ? Panel2->cutOutUnderTemplate(&error) : cut;
        written = !hairstyle.isNull() && ImageIO::writeJpeg(hairstyle, path, 90, &error);
    }
    if (!written) {
        showError(error);
        return false;
    }
    m_lastSaved = path;
    m_unsaved = false;
    dropCut();

    // The working picture turns white but keeps its size, ready for the next photograph.
    ImageFace->picture().fill(Qt::white);
    ImageFace->pictureChanged();
    return true;
}

void TFormAddHair::bHelpClick()
{
    if (m_context.help)
        m_context.help->showTopic(QStringLiteral("SHM_contents0013"));
}

void TFormAddHair::bCloseClick()
{
    hide();
}

// QDialog sends its close box here; going through bCloseClick gives it the same effect as the
// Close button.
void TFormAddHair::reject()
{
    bCloseClick();
}
