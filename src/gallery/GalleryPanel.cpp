/*
 * Runs the gallery strip: composes face and hair into a picture, stores it as a numbered JPEG in
 * the gallery folder, and shows, previews and deletes the stored ones. Adding pulls the face and
 * overlay through the compose source's callbacks, takes a number counted on from
 * LastGalleryNumber, writes the file and refills the strip from the folder. The folder on disk is
 * the truth: FillStrip rebuilds the view from it, so selections are made again after each refill.
 * A compose source has to be set before adding can succeed, and FormShow sizes the cells and first
 * fills the strip.
 */
#include "GalleryPanel.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "DialogService.h"
#include "FilePlaces.h"
#include "GalleryStore.h"
#include "HelpService.h"
#include "Icons.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "Rounding.h"
#include "TFormPreview.h"
#include "ThumbnailView.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The face picture's proportions, which the strip's cells keep.
constexpr int kFaceWidth = 228;
constexpr int kFaceHeight = 314;
const QSize kButtonSize(39, 38);

// A one-pixel frame around Rect (its right and bottom edges inside), drawn with the brush.
void frameRect(QPainter& painter, const QRect& rect, const QColor& colour)
{
    // An empty rectangle has its right or bottom edge before its left or top one, so the edge
    // strips below would land outside it.
    if (rect.isEmpty())
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

// Shared by single and bulk deletion. Both texts go into one arg call, so a file name that itself
// contains %2 is not taken for the place of the reason.
QString cannotDelete(const Utils::DeleteFailure& failure)
{
    return GalleryPanel::tr("Cannot delete file \"%1\". %2")
        .arg(QDir::toNativeSeparators(failure.fileName), failure.reason);
}

} // namespace

// The cell size for a strip: 35 pixels are set aside, the rest is shared among the columns, and
// the height follows the face's proportions. A strip 149 wide with one column gives 114 by 157;
// one 92 wide gives 57 and a height of 78.5, which rounds to 78. Columns below 1 count as 1, and a
// strip narrower than 35 gives 0 by 0 rather than a negative size.
QSize GalleryThumbSize(int stripWidth, int columns)
{
    columns = std::max(columns, 1);
    const int width = std::max(0, (stripWidth - 35) / columns);
    // Halves to even, as every computed size of the program.
    const int height = roundHalfEvenToInt(static_cast<double>(width) * kFaceHeight / kFaceWidth);
    return {width, height};
}

GalleryPanel::GalleryPanel(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("GalleryPanel"));
    const FilePlaces places(context);
    // Pictures are written to and listed from m_folder alone, while numbers are looked up over
    // m_numberFolders.
    m_folder = places.galleryFolder();
    m_numberFolders = places.galleryNumberFolders();
    // Sets where the number search of the first add begins; addComposed moves it on and Delete All
    // puts it back to 0.
    LastGalleryNumber = GalleryStore::StartupGalleryNumber(m_numberFolders);
    // A folder that cannot be made leaves an empty strip; adding then reports why. The user's
    // data folder gets its gallery with the first picture.
    if (!places.apart())
        QDir().mkpath(m_folder);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setOrientation(Qt::Vertical);
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->setIconSize(QSize(32, 32));
    ToolBar2->setContentsMargins(0, 0, 0, 0);
    ToolBar2->setFixedWidth(kToolBarWidth);
    layout->addWidget(ToolBar2);

    tbAddGalery = addButton(QStringLiteral("tbAddGalery"), tr("Add to Gallery"),
                            QStringLiteral("gallery-add"));
    tbExport =
        addButton(QStringLiteral("tbExport"), tr("Export selected"), QStringLiteral("export"));
    tbPrint = addButton(QStringLiteral("tbPrint"), tr("Print selected"), QStringLiteral("print"));
    ToolButton6 =
        addButton(QStringLiteral("ToolButton6"), tr("Go to first"), QStringLiteral("first"));
    ToolButton5 =
        addButton(QStringLiteral("ToolButton5"), tr("Go to last"), QStringLiteral("last"));
    tbShowGalleryThumbs = addButton(QStringLiteral("tbShowGalleryThumbs"),
                                    tr("Show pictures number"), QStringLiteral("show-numbers"));
    tbShowGalleryThumbs->setCheckable(true);
    tbDeleteAll =
        addButton(QStringLiteral("tbDeleteAll"), tr("Delete All"), QStringLiteral("delete-all"));
    ToolButton4 =
        addButton(QStringLiteral("ToolButton4"), tr("Gallery Help"), QStringLiteral("help"));

    connect(tbAddGalery, &QToolButton::clicked, this, &GalleryPanel::MenuAddClick);
    // Export and Print share one handler with the double click on a picture: each opens the
    // preview on the selected picture.
    connect(tbExport, &QToolButton::clicked, this, &GalleryPanel::MenuExportClick);
    connect(tbPrint, &QToolButton::clicked, this, &GalleryPanel::MenuExportClick);
    connect(ToolButton6, &QToolButton::clicked, this, &GalleryPanel::ToolButton6Click);
    connect(ToolButton5, &QToolButton::clicked, this, &GalleryPanel::ToolButton5Click);
    connect(tbShowGalleryThumbs, &QToolButton::clicked, this,
            &GalleryPanel::tbShowGalleryThumbsClick);
    connect(tbDeleteAll, &QToolButton::clicked, this, &GalleryPanel::tbDeleteAllClick);
    connect(ToolButton4, &QToolButton::clicked, this, &GalleryPanel::ToolButton4Click);

    ImageEnMViewPreview = new ThumbnailView(this);
    ImageEnMViewPreview->setObjectName(QStringLiteral("ImageEnMViewPreview"));
    ImageEnMViewPreview->setAccessibleName(tr("Gallery"));
    // By the number it is kept under, which Show pictures number shows.
    ImageEnMViewPreview->setItemNamer([this](int index) {
        // A file named 0007.jpg reads as number 7 and is announced as "Gallery picture 7"; a name
        // that is no plain number is given as it stands.
        const QString name = QFileInfo(ImageEnMViewPreview->filePath(index)).completeBaseName();
        bool numbered = false;
        const int number = name.toInt(&numbered);
        return numbered ? tr("Gallery picture %1").arg(number) : name;
    });
    ImageEnMViewPreview->setGridWidth(1);
    ImageEnMViewPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEnMViewPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ImageEnMViewPreview->setBorder(false);
    ImageEnMViewPreview->setHorizBorder(2);
    ImageEnMViewPreview->setVertBorder(2);
    ImageEnMViewPreview->setBottomGap(3);
    ImageEnMViewPreview->setSelectionWidth(2);
    ImageEnMViewPreview->setSelectionColor(QColor::fromRgb(kOutlineColor));
    ImageEnMViewPreview->setKeyNavigation(false);
    ImageEnMViewPreview->viewport()->setCursor(Qt::PointingHandCursor);
    ImageEnMViewPreview->setToolTip(tr("Double click to enlarge"));
    // A provisional size from the design width, since the strip has not been laid out yet.
    // FormShow replaces it with one taken from the real width.
    const QSize cell = GalleryThumbSize(kDesignStripWidth, 1);
    ImageEnMViewPreview->setThumbWidth(cell.width());
    ImageEnMViewPreview->setThumbHeight(cell.height());
    ImageEnMViewPreview->setDrawHook([this](QPainter& painter, int index, const QRect& rect) {
        ImageEnMViewPreviewImageDraw(painter, index, rect.left(), rect.top());
    });
    connect(ImageEnMViewPreview, &ThumbnailView::imageDoubleClicked, this,
            &GalleryPanel::MenuExportClick);
    connect(ImageEnMViewPreview, &ThumbnailView::mouseDown, this,
            [this](Qt::MouseButton button) { ImageEnMViewPreviewMouseDown(button); });
    layout->addWidget(ImageEnMViewPreview, 1);
}

// The buttons carry an icon and no text, so the hint also serves as the accessible name.
QToolButton* GalleryPanel::addButton(const QString& name, const QString& hint, const QString& icon)
{
    auto* button = new QToolButton(ToolBar2);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(Icons::icon(icon));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(kButtonSize);
    button->setAutoRaise(true);
    ToolBar2->addWidget(button);
    return button;
}

void GalleryPanel::setComposeSource(GalleryComposeSource source)
{
    m_source = std::move(source);
}

// Builds a compose source out of live widgets. The callbacks read the widgets when a picture is
// composed, not now, so later changes of face, hair, scroll or zoom are taken in. They hold
// guarded pointers: once a widget is destroyed, its callback yields a null picture, no colour or
// an empty placement instead of touching freed memory.
void GalleryPanel::setComposeSource(const PictureView* face, const PictureControl* overlay)
{
    QPointer<const PictureView> faceView(face);
    QPointer<const PictureControl> hair(overlay);
    GalleryComposeSource source;
    source.facePicture = [faceView] { return faceView ? faceView->picture() : QImage(); };
    // Soft hair edges: the overlay as drawn, its fading edge in its alpha channel.
    source.overlayPicture = [hair] {
        if (!hair)
            return QImage();
        return hair->usesEdgeAlpha() ? hair->drawnPicture() : hair->picture();
    };
    // With edge alpha in use the picture carries its own transparency, so no key colour is given;
    // keying as well could punch holes where the hair happens to have that colour.
    source.overlayTransparentColor = [hair]() -> std::optional<QRgb> {
        if (!hair || !hair->transparent() || hair->usesEdgeAlpha())
            return std::nullopt;
        return hair->transparentColor();
    };
    source.overlaySmooth = [hair] { return hair && hair->smooth(); };
    source.overlayPlacement = [faceView, hair]() -> QRectF {
        if (!faceView || !hair)
            return {};
        // The overlay's bounds on the view's surface, over the picture scrolled by the offsets.
        const QWidget* surface = faceView->overlayParent();
        // Geometry is relative to the overlay's parent. If that is not the view's surface, the
        // top-left corner is carried over through global coordinates; the size stays.
        QRect bounds = hair->geometry();
        if (hair->parentWidget() != surface)
            bounds.moveTopLeft(surface->mapFromGlobal(hair->mapToGlobal(QPoint(0, 0))));
        // Adding the scroll offsets turns surface coordinates into picture coordinates: hair at
        // (30, 20) with the view scrolled by (10, 40) lies at (40, 60) in the face picture.
        QPoint offset(faceView->offsetX(), faceView->offsetY());
        const int zoom = faceView->zoom();
        if (zoom != 100) {
            // The hair shows over the face at the face's own size only: outlining on the
            // Make-up page zooms the face with the hair hidden, and the Hairstyle page brings
            // the view back to 100 %, scrolled in proportion as far as the face reaches. The
            // hair goes where it will show again.
            const QSize range = (faceView->picture().size() - faceView->contentsRect().size())
                                    .expandedTo(QSize(0, 0));
            // At zoom 200 an offset of 300 becomes 150, then is held to what can be scrolled at
            // 100 %: a face 228 wide in a view 200 wide leaves 28. The range was raised to at
            // least 0 above because clamp needs its upper bound not below its lower one. The
            // product is taken in 64 bits so that it cannot overflow.
            offset = QPoint(
                std::clamp(static_cast<int>(qint64(offset.x()) * 100 / zoom), 0, range.width()),
                std::clamp(static_cast<int>(qint64(offset.y()) * 100 / zoom), 0, range.height()));
        }
        return QRectF(bounds.translated(offset));
    };
    setComposeSource(std::move(source));
}

void GalleryPanel::setPreviewForm(TFormPreview* preview)
{
    m_preview = preview;
}

// Creates the form on first need and keeps it for later calls; one handed over through
// setPreviewForm beforehand is used instead.
TFormPreview* GalleryPanel::previewForm()
{
    if (!m_preview)
        m_preview = new TFormPreview(m_context, window());
    return m_preview;
}

QString GalleryPanel::selectedFileName() const
{
    return ImageEnMViewPreview->filePath(ImageEnMViewPreview->selectedIndex());
}

// Cells are sized before the strip is filled, from the width the view has now.
void GalleryPanel::FormShow()
{
    const QSize cell =
        GalleryThumbSize(ImageEnMViewPreview->width(), ImageEnMViewPreview->gridWidth());
    ImageEnMViewPreview->setThumbWidth(cell.width());
    ImageEnMViewPreview->setThumbHeight(cell.height());
    FillStrip(0);
}

// Rebuilds the strip from the folder and selects the given index. An index out of range clears the
// selection: callers pass -1 to do so on purpose, and 0 on an empty folder ends the same way.
void GalleryPanel::FillStrip(int index)
{
    ThumbnailView* view = ImageEnMViewPreview;
    view->clear();
    QStringList names;
    Utils::ListFiles(m_folder, QStringLiteral("*.jpg"), true, names);
    QStringList paths;
    paths.reserve(names.size());
    // Folder and name are joined without a separator, so m_folder has to end with one.
    for (const QString& name : names)
        paths.append(m_folder + name);
    view->addFiles(paths);
    if (index >= 0 && index < view->count()) {
        view->setSelectedIndex(index);
        view->ensureVisible(index);
    } else {
        view->setSelectedIndex(-1);
    }
    view->viewport()->update();
}

QImage GalleryPanel::composedPicture() const
{
    return composedPicture(m_source.facePicture ? m_source.facePicture() : QImage());
}

// Composes over a face the caller already holds, so addComposed stores the very picture it
// checked. Each callback of the source may be unset: without them there is no hair, no transparent
// colour and no smoothing.
QImage GalleryPanel::composedPicture(const QImage& face) const
{
    const QImage hair = m_source.overlayPicture ? m_source.overlayPicture() : QImage();
    const std::optional<QRgb> transparent =
        m_source.overlayTransparentColor ? m_source.overlayTransparentColor() : std::nullopt;
    // An overlay that was never placed lies at its own size on the top-left corner.
    const QRectF placement = m_source.overlayPlacement ? m_source.overlayPlacement()
                                                       : QRectF(QPointF(0, 0), QSizeF(hair.size()));
    const bool smooth = m_source.overlaySmooth && m_source.overlaySmooth();
    return GalleryStore::ComposeGalleryPicture(face, hair, transparent, placement, smooth);
}

void GalleryPanel::MenuAddClick()
{
    // A null picture means there is no "before" side, so the composed picture is stored alone.
    addComposed(QImage());
}

void GalleryPanel::AddSideBySide(const QImage& before)
{
    addComposed(before);
}

// Stores the composed picture, next to the given one unless that is null. The face is checked
// before a number is taken, so a refused add uses none up. On success the strip is refilled, the
// new picture selected and pictureAdded emitted, in that order, so listeners find the strip up to
// date.
void GalleryPanel::addComposed(const QImage& before)
{
    const QImage face = m_source.facePicture ? m_source.facePicture() : QImage();
    if (face.isNull()) {
        m_context.dialogs->information(window(), tr("There is no face to add to the gallery."));
        return;
    }
    const int number = GalleryStore::NextFreeGalleryNumber(m_numberFolders, LastGalleryNumber);
    if (number < 0) {
        m_context.dialogs->error(window(), tr("The gallery has no free picture number left."));
        return;
    }
    // The number is used from here on, whether or not the picture can be written.
    LastGalleryNumber = number;
    const QString target = GalleryStore::GalleryFileName(m_folder, number);

    QString error;
    bool saved = false;
    {
        BusyCursor busy;
        QImage picture = composedPicture(face);
        if (!before.isNull())
            picture = GalleryStore::SideBySidePicture(before, picture);
        // The constructor does not make the folder when the places are apart, and it may have been
        // removed since. A failure here is not tested: the write below then fails and gives its
        // reason.
        QDir().mkpath(m_folder);
        saved = ImageIO::writeJpeg(picture, target, GalleryStore::kJpegQuality, &error);
    }
    if (!saved) {
        // The writer's reason names the file already.
        m_context.dialogs->error(window(), error);
        return;
    }

    // The new picture is normally the last of the strip; a number past 9999 sorts elsewhere,
    // so look for it by name.
    FillStrip(-1);
    // The last picture stays the choice if the search finds no match.
    int index = ImageEnMViewPreview->count() - 1;
    for (int i = ImageEnMViewPreview->count() - 1; i >= 0; --i) {
        // Compared as file locations rather than as text, so a difference in how the path is
        // written does not matter.
        if (QFileInfo(ImageEnMViewPreview->filePath(i)) == QFileInfo(target)) {
            index = i;
            break;
        }
    }
    ImageEnMViewPreview->setSelectedIndex(index);
    ImageEnMViewPreview->ensureVisible(index);
    emit pictureAdded(target);
}

void GalleryPanel::ImageEnMViewPreviewMouseDown(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        MenuAddClick();
}

// Draws the frame and, when numbers are on, the file's base name in the lower left corner. The
// frame is one pixel smaller than the cell each way: a 114 by 157 cell gets a 113 by 156 frame.
// The label's box ends on the frame's bottom row and starts on its left column, so it covers part
// of the frame.
void GalleryPanel::ImageEnMViewPreviewImageDraw(QPainter& canvas, int index, int left, int top)
{
    const int thumbWidth = ImageEnMViewPreview->thumbWidth();
    const int thumbHeight = ImageEnMViewPreview->thumbHeight();
    const QRect outline(left, top, thumbWidth - 1, thumbHeight - 1);
    const QColor colour = QColor::fromRgb(kOutlineColor);
    frameRect(canvas, outline, colour);

    if (ShowGalleryNumbers) {
        const QString label = Utils::FileBaseName(ImageEnMViewPreview->filePath(index));
        const QFontMetrics metrics(canvas.font());
        const QRect box(left, top + thumbHeight - 1 - metrics.height(),
                        metrics.horizontalAdvance(label), metrics.height());
        canvas.save();
        canvas.fillRect(box, Qt::white);
        canvas.setPen(Qt::black);
        canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label);
        canvas.restore();
    }
    // Again, so that the outline stays on top of the label's box.
    frameRect(canvas, outline, colour);
}

void GalleryPanel::tbShowGalleryThumbsClick()
{
    // A checkable button has already changed its state when clicked arrives, so this reads the new
    // one. Labels are drawn at paint time, so a repaint is enough and the strip need not be
    // refilled.
    ShowGalleryNumbers = tbShowGalleryThumbs->isChecked();
    ImageEnMViewPreview->viewport()->update();
}

void GalleryPanel::ToolButton6Click()
{
    if (ImageEnMViewPreview->count() == 0)
        return;
    ImageEnMViewPreview->setSelectedIndex(0);
    // Scrolls to the very top, including the margin above the first picture.
    ImageEnMViewPreview->verticalScrollBar()->setValue(0);
}

void GalleryPanel::ToolButton5Click()
{
    const int last = ImageEnMViewPreview->count() - 1;
    if (last < 0)
        return;
    ImageEnMViewPreview->setSelectedIndex(last);
    ImageEnMViewPreview->ensureVisible(last);
}

void GalleryPanel::tbDeleteAllClick()
{
    // Goes by the strip, which lists *.jpg only: when it is empty, nothing is deleted even if the
    // folder holds other files.
    if (ImageEnMViewPreview->count() == 0) {
        m_context.dialogs->information(window(), tr("There is not saved gallery pictures"));
        return;
    }
    if (m_context.dialogs->warningYesNo(window(), tr("Do you delete all gallery images?"),
                                        QString(), DialogService::No) != DialogService::Yes)
        return;
    QList<Utils::DeleteFailure> failures;
    {
        BusyCursor busy;
        // Every file of the folder, whatever it is; sub-folders and read-only files stay.
        Utils::DeleteFilesByMask(m_folder, QStringLiteral("*.*"), &failures);
    }
    // Refilled before any error is shown, so files that stayed are back in view behind the
    // message.
    FillStrip(0);
    LastGalleryNumber = 0;
    // Pictures the system would not let go show again in the strip; say why.
    if (!failures.isEmpty()) {
        // Only the first failure is given with its name and reason, the others as a count: three
        // failures read as one reason and "2 more files", two as "1 more file", and a single one
        // adds nothing.
        QString text = cannotDelete(failures.constFirst());
        const qsizetype more = failures.size() - 1;
        if (more == 1)
            text +=
                QLatin1Char('\n') + tr("1 more file of the gallery could not be deleted either.");
        else if (more > 1)
            text += QLatin1Char('\n') +
                    tr("%1 more files of the gallery could not be deleted either.").arg(more);
        m_context.dialogs->error(window(), text);
    }
}

void GalleryPanel::MenuExportClick()
{
    previewForm()->ShowGalleryPreview(selectedFileName());
}

void GalleryPanel::ToolButton4Click()
{
    if (m_context.help)
        m_context.help->showTopic(QStringLiteral("SHM_contents0012"));
}

// Returns true when the key is used up here. Delete counts as used whenever the strip has the
// focus, even with nothing selected, and modifiers make no difference. No question is asked before
// the picture goes.
bool GalleryPanel::edFrameKeyDown(int key, Qt::KeyboardModifiers shift)
{
    Q_UNUSED(shift);
    if (key != Qt::Key_Delete || !ImageEnMViewPreview->hasFocus())
        return false;
    DeleteSelectedPicture();
    return true;
}

// True means a picture was taken out of the strip, not that its file is gone; false means nothing
// was selected.
bool GalleryPanel::DeleteSelectedPicture()
{
    ThumbnailView* view = ImageEnMViewPreview;
    const int index = view->selectedIndex();
    if (view->count() == 0 || index < 0)
        return false;
    // The path is read before the item is removed, because afterwards the index stands for the
    // next picture or for none.
    const QString file = view->filePath(index);
    view->removeAt(index);
    // A read-only picture stays, as it does when all are deleted; it comes back at the next
    // refill. Any other picture that cannot be deleted is reported.
    if (Utils::IsReadOnlyFile(file))
        return true;
    QFile picture(file);
    // A file that was already gone makes remove fail too, but leaves nothing to report, hence the
    // second test.
    if (!picture.remove() && picture.exists())
        m_context.dialogs->error(window(), cannotDelete({file, picture.errorString()}));
    return true;
}
