#pragma once

#include "HairOverlay.h"

#include <QObject>
#include <QSize>
#include <QString>

struct AppContext;
class FrameControlsPanel;
class HairstylePage;
class PictureView;
class QPainter;
class QRect;
class ThumbnailView;

// The "*.jpg" files of Folder in case-insensitive name order, as the catalogue lists them.
QStringList CatalogueFiles(const QString& folder);
// The same for several folders, one after the other.
QStringList CatalogueFiles(const QStringList& folders);

// Fills a thumbnail view with the "*.jpg" files of Folder in case-insensitive name order,
// selects item SelectIndex when it exists (else nothing), and raises the view's selection
// event with the resulting selection (-1 when empty), as a choice of the user would. A missing
// folder gives an empty view.
void FillThumbnails(ThumbnailView* view, const QString& folder, int selectIndex);
// The same with the files of several folders, each folder's in name order, one after the other.
void FillThumbnails(ThumbnailView* view, const QStringList& folders, int selectIndex);

// The catalogue cell size for a view of the given width: the columns share the width left
// after the gaps between them and 35 pixels for the scroll bar and borders, and the height
// keeps the proportions of the face picture (314 / 228, rounded half to even).
QSize CatalogueThumbSize(int viewWidth, int columns, int horizBorder);

// The hairstyle fitting of the main window: the catalogue of the "Hairstyle" tab, the hair
// colour box and the hair overlay with its frame buttons. The main window builds the page and
// the frame-button panel, hands them over, attaches the face view and calls FormShow() once
// the window is shown; its key handler passes keys to edFrameKeyDown().
class HairFitting : public QObject
{
    Q_OBJECT
public:
    HairFitting(AppContext& context, HairstylePage* page, FrameControlsPanel* frameControls,
                QObject* parent = nullptr);

    // Lays the hair overlay and its frame box over the face view.
    void AttachFaceView(PictureView* faceView);

    // The hairstyle part of showing the main window: catalogue cell size, default hair colour,
    // the catalogue of the current category with its first hairstyle over the face, the hair
    // cursor of the colour box, the hair picture over the whole face with the frame outline
    // hidden and the frame box deaf to the mouse.
    void FormShow();

    // ---- the hair overlay (see HairOverlay)
    void LoadHairstyle(const QString& fileName) { m_overlay->LoadHairstyle(fileName); }
    // Hairstyle Number of a category (1..5), as the random show picks it.
    void LoadHairstyleNumber(int category, int number);
    void HSVBoxHairChange();
    // Sets the colour box to exactly this colour, tints the hair with it and lays the selected
    // hairstyle over the face again.
    void SetHairColor(int red, int green, int blue);
    void bColorResetClick() { SetHairColor(60, 40, 20); }
    void ResetHairRect() { m_overlay->ResetHairRect(); }
    void bHelpHairsClick();

    // ---- the catalogue
    void cbHairDirChange();
    void ImageEnMView1ImageSelect(int index);
    void ImageEnMView1ImageDraw(QPainter& canvas, int index, const QRect& cell);
    // Delete while the catalogue has the keyboard focus and holds thumbnails: asks "Do you
    // want to delete the hairstyle?" and, on Yes, removes the selected thumbnail and deletes
    // its file. Returns true when the catalogue had the focus and so took the key; every other
    // key, and Delete elsewhere, is left alone (false).
    bool edFrameKeyDown(int key, Qt::KeyboardModifiers shift);
    // The hairstyle expert: the tool button and the menu item ask for it.
    void tbHairExpertClick() { emit hairExpertRequested(); }
    void Addhairstyle1Click() { emit hairExpertRequested(); }

    HairOverlay* overlay() const { return m_overlay; }
    HairstylePage* page() const { return m_page; }
    THairProp& Hair() { return m_overlay->Hair; }

    QString HairRootDir;
    QString HairCategoryDir;
    // The folders the catalogue shows: HairCategoryDir and, beside a read-only installation,
    // the category's folder of the user's own hairstyles.
    QStringList HairCategoryDirs;
    int SelectedHair = 0;
    // The item of cbHairDir the user chose, -1 once text was typed instead.
    int HairDirItemIndex = -1;

signals:
    void hairExpertRequested();

private:
    AppContext& m_context;
    HairstylePage* m_page;
    HairOverlay* m_overlay;
};
