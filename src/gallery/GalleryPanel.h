#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

struct AppContext;
class PictureControl;
class PictureView;
class QPainter;
class QRect;
class QToolBar;
class QToolButton;
class TFormPreview;
class ThumbnailView;

// The picture a gallery entry is made of: the face with its make-up, and the hair overlay's
// picture with its transparent colour and the place where it lies over the face picture (in
// face picture pixels), whether or not the overlay is visible just then.
struct GalleryComposeSource
{
    std::function<QImage()> facePicture;
    std::function<QImage()> overlayPicture;
    std::function<std::optional<QRgb>()> overlayTransparentColor;
    std::function<QRectF()> overlayPlacement;
    // Whether the overlay is scaled smoothly to its place, as the natural hair is.
    std::function<bool()> overlaySmooth;
};

// The cell size of the gallery strip for a strip of the given width: the columns share the
// width less 35 pixels for the scroll bar and borders, and the height keeps the face picture's
// proportions (314 / 228, halves to even). 53 x 73 for the 88-pixel strip of one column.
QSize GalleryThumbSize(int stripWidth, int columns);

// The gallery at the right edge of the main window: the vertical tool bar ToolBar2 and the
// strip of numbered pictures ImageEnMViewPreview. The main window places it in PanelPreview,
// hands it the face and the hair overlay, calls FormShow() once it is shown, wires the Gallery
// menu to MenuAddClick and MenuExportClick, and passes keys from its key handler to
// edFrameKeyDown().
class GalleryPanel : public QWidget
{
    Q_OBJECT
public:
    // The strip width the window was designed for; its cells are then 53 x 73.
    static constexpr int kDesignStripWidth = 88;
    static constexpr int kToolBarWidth = 39;
    // Selection frame and outline colour 0x00AFDB (red 219, green 175, blue 0).
    static constexpr QRgb kOutlineColor = 0xFFDBAF00u;

    // Reads the start-up gallery number from the install directory's gallery folder and makes
    // the folder when it is missing.
    explicit GalleryPanel(AppContext& context, QWidget* parent = nullptr);

    void setComposeSource(GalleryComposeSource source);
    // The usual source: the make-up view's picture and the hair overlay over it, placed as the
    // view shows it (its bounds over the picture, scrolled with it). The hair shows over the
    // face at 100 % only; while the face is zoomed (the hair hidden) it goes where it will show
    // at 100 % again.
    void setComposeSource(const PictureView* face, const PictureControl* overlay);
    // The picture "Add" writes (before it becomes a JPEG): the face with the hair as shown.
    QImage composedPicture() const;
    // The preview dialog made at program start; without one the panel makes its own.
    void setPreviewForm(TFormPreview* preview);
    TFormPreview* previewForm();

    QString galleryFolder() const { return m_folder; }
    // The file of the selected picture, or empty when nothing is selected.
    QString selectedFileName() const;

    // Sizes the strip's cells from its width and fills it, selecting the first picture.
    void FormShow();
    // Lists the gallery folder into the strip and selects item Index when it exists.
    void FillStrip(int index);

    // ---- handlers
    void MenuAddClick();
    // Adds `before` and the picture Add would write, side by side, as one gallery picture.
    void AddSideBySide(const QImage& before);
    void ImageEnMViewPreviewMouseDown(Qt::MouseButton button);
    void ImageEnMViewPreviewImageDraw(QPainter& canvas, int index, int left, int top);
    void tbShowGalleryThumbsClick();
    void ToolButton6Click();
    void ToolButton5Click();
    void tbDeleteAllClick();
    void MenuExportClick();
    void ToolButton4Click();
    // Delete while the strip has the keyboard focus: the selected picture is taken off the
    // strip and its file deleted, without a question. True when the strip had the focus and so
    // took the key; every other key, and Delete elsewhere, is left alone (false).
    bool edFrameKeyDown(int key, Qt::KeyboardModifiers shift);
    // The selected picture off the strip and off the disk; false when nothing is selected. A
    // read-only file stays (it shows again at the next refill); a file the system will not
    // delete stays too, and the user is told why.
    bool DeleteSelectedPicture();

    // The number of the newest gallery picture; the next add takes the first free number
    // after it.
    int LastGalleryNumber = 0;
    bool ShowGalleryNumbers = false;

    QToolBar* ToolBar2 = nullptr;
    QToolButton* tbAddGalery = nullptr;
    QToolButton* tbExport = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* ToolButton6 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* tbShowGalleryThumbs = nullptr;
    QToolButton* tbDeleteAll = nullptr;
    QToolButton* ToolButton4 = nullptr;
    ThumbnailView* ImageEnMViewPreview = nullptr;

signals:
    // A picture was added to the gallery (its file).
    void pictureAdded(const QString& fileName);

private:
    // Writes the composed picture (beside `before` when that is not null) as the next gallery
    // picture and selects it.
    void addComposed(const QImage& before);
    QToolButton* addButton(const QString& name, const QString& hint, const QString& icon);

    AppContext& m_context;
    QString m_folder;
    // The gallery folder and any other whose numbers new pictures count past.
    QStringList m_numberFolders;
    QImage composedPicture(const QImage& face) const;

    GalleryComposeSource m_source;
    TFormPreview* m_preview = nullptr;
};
