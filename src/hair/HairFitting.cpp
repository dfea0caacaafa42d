/*
 * Runs the hairstyle side of the main window by joining the catalogue, the colour box and the hair
 * overlay. A refill of the thumbnail view raises its selection signal, and the slot for that
 * signal loads the file into the overlay, so changing category, showing the form and clicking a
 * thumbnail share one loading path. Colour changes go from the colour box into the overlay's tint.
 * The overlay's picture exists only after AttachFaceView, which therefore has to come before
 * FormShow for the hair to appear. The free functions at the top list catalogue files and work out
 * cell sizes without needing the class.
 */
#include "HairFitting.h"

#include "AppContext.h"
#include "CursorTable.h"
#include "Cursors.h"
#include "DialogService.h"
#include "FilePlaces.h"
#include "FrameControls.h"
#include "FrameGeometry.h"
#include "HairstylePage.h"
#include "HelpService.h"
#include "HsvColorBox.h"
#include "InstallLayout.h"
#include "PictureControl.h"
#include "Rounding.h"
#include "TFrameBox.h"
#include "ThumbnailView.h"
#include "Utils.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>

QStringList CatalogueFiles(const QString& folder)
{
    // ListFiles yields bare names, so the folder is put in front of each to give paths that can be
    // opened from anywhere.
    QStringList names;
    Utils::ListFiles(folder, QStringLiteral("*.jpg"), true, names);
    const QString prefix = Utils::WithTrailingBackslash(folder);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(prefix + name);
    return paths;
}

QStringList CatalogueFiles(const QStringList& folders)
{
    QStringList paths;
    for (const QString& folder : folders)
        paths += CatalogueFiles(folder);
    return paths;
}

void FillThumbnails(ThumbnailView* view, const QString& folder, int selectIndex)
{
    FillThumbnails(view, QStringList{folder}, selectIndex);
}

void FillThumbnails(ThumbnailView* view, const QStringList& folders, int selectIndex)
{
    // Emptying the view first makes the new files start at index 0, which is what selectIndex
    // counts from across the joined folders.
    view->clear();
    view->addFiles(CatalogueFiles(folders));
    if (selectIndex >= 0 && selectIndex < view->count()) {
        view->setSelectedIndex(selectIndex);
        view->ensureVisible(selectIndex);
    } else {
        view->setSelectedIndex(-1);
    }
    // Raised even when nothing is selected, so listeners also learn of an empty catalogue through
    // index -1.
    emit view->imageSelected(view->selectedIndex());
    view->viewport()->update();
}

QSize CatalogueThumbSize(int viewWidth, int columns, int horizBorder)
{
    columns = std::max(1, columns);
    // With a view 335 wide, 3 columns and a gap of 10, this is (335 - 20 - 35) / 3 = 93, and the
    // height becomes 93 * 314 / 228 = 128.08, so 128. The lower limits prevent a division by zero
    // and keep a very narrow view from giving a zero or negative width.
    const int width = std::max(1, (viewWidth - (columns - 1) * horizBorder - 35) / columns);
    int height = width;
    roundHalfEvenToInt(width * double(kFacePictureHeight) / double(kFacePictureWidth), &height);
    return {width, height};
}

HairFitting::HairFitting(AppContext& context, HairstylePage* page,
                         FrameControlsPanel* frameControls, QObject* parent)
    : QObject(parent), m_context(context), m_page(page), m_overlay(new HairOverlay(this))
{
    HairRootDir = context.installDir;
    HairCategoryDir = InstallLayout::HairCategoryFolder(HairRootDir, 1);
    HairCategoryDirs = FilePlaces(context).hairFolders(1);
    if (frameControls)
        m_overlay->ConnectFrameButtons(frameControls);
    // The hairstyle FormShow selects is read on a worker thread while the window is made.
    m_overlay->ReadAhead([folders = HairCategoryDirs, index = SelectedHair] {
        return CatalogueFiles(folders).value(index);
    });

    connect(page->HSVBoxHair, &HsvColorBox::colorChanged, this, &HairFitting::HSVBoxHairChange);
    connect(page->bColorReset, &QAbstractButton::clicked, this, &HairFitting::bColorResetClick);
    connect(page->bHelpHairs, &QAbstractButton::clicked, this, &HairFitting::bHelpHairsClick);
    connect(page->cbHairDir, &QComboBox::activated, this, [this](int index) {
        HairDirItemIndex = index;
        cbHairDirChange();
    });
    // textEdited fires for typing only, not when the program sets the text, so picking an item
    // does not reset the index to -1 here.
    connect(page->cbHairDir->lineEdit(), &QLineEdit::textEdited, this, [this] {
        HairDirItemIndex = -1;
        cbHairDirChange();
    });
    connect(page->ImageEnMView1, &ThumbnailView::imageSelected, this,
            &HairFitting::ImageEnMView1ImageSelect);
    page->ImageEnMView1->setDrawHook([this](QPainter& painter, int index, const QRect& cell) {
        ImageEnMView1ImageDraw(painter, index, cell);
    });
}

void HairFitting::AttachFaceView(PictureView* faceView)
{
    m_overlay->AttachFaceView(faceView);
}

void HairFitting::FormShow()
{
    ThumbnailView* view = m_page->ImageEnMView1;
    // The cell size follows the width the layout gives the catalogue.
    if (m_page->layout())
        m_page->layout()->activate();
    const QSize cell = CatalogueThumbSize(view->width(), view->gridWidth(), view->horizBorder());
    view->setThumbWidth(cell.width());
    view->setThumbHeight(cell.height());

    // The tint is set before the catalogue is filled. While nothing is selected, SetHairColor
    // loads no file, which leaves the picture read ahead for the load that FillThumbnails sets
    // off.
    const HairTint tint = m_overlay->Hair.Tint;
    SetHairColor(tint.Red, tint.Green, tint.Blue);
    FillThumbnails(view, HairCategoryDirs, SelectedHair);
    if (m_context.cursors)
        m_page->HSVBoxHair->setCursor(m_context.cursors->cursor(Cursors::crBrushHair));
    // ImageHair and FrameBoxHair are created together, so this one test covers both.
    if (m_overlay->ImageHair) {
        m_overlay->ImageHair->move(0, 0);
        m_overlay->FrameBoxHair->HideFrame();
        m_overlay->ResetHairRect();
        m_overlay->FrameBoxHair->Active = false;
    }
}

void HairFitting::LoadHairstyleNumber(int category, int number)
{
    // Bypasses the catalogue: its selection and SelectedHair stay as they were.
    LoadHairstyle(FilePlaces(m_context).hairstyleFile(category, number));
}

void HairFitting::HSVBoxHairChange()
{
    const HsvColorBox* box = m_page->HSVBoxHair;
    HairTint tint;
    tint.Red = static_cast<quint8>(box->red());
    tint.Green = static_cast<quint8>(box->green());
    tint.Blue = static_cast<quint8>(box->blue());
    m_overlay->ApplyTint(tint);
}

void HairFitting::SetHairColor(int red, int green, int blue)
{
    m_page->HSVBoxHair->setColor(red, green, blue);
    // The tint must be stored before the load below, because LoadHairstyle colours the new picture
    // with the overlay's current tint.
    HSVBoxHairChange();
    const ThumbnailView* view = m_page->ImageEnMView1;
    if (view->selectedIndex() >= 0)
        LoadHairstyle(view->filePath(view->selectedIndex()));
}

void HairFitting::bHelpHairsClick()
{
    if (m_context.help)
        m_context.help->showTopic(QStringLiteral("SHM_contents0008"));
}

void HairFitting::cbHairDirChange()
{
    // Categories count from 1 and items from 0, so item 0 is category 1; typed text, with index
    // -1, asks for category 0.
    HairCategoryDir = InstallLayout::HairCategoryFolder(HairRootDir, HairDirItemIndex + 1);
    // A category shows the installation's hairstyles and, beside a read-only installation,
    // the user's own.
    HairCategoryDirs = HairCategoryDir == FilePlaces(m_context).hairFolder(HairDirItemIndex + 1)
                           ? FilePlaces(m_context).hairFolders(HairDirItemIndex + 1)
                           : QStringList{HairCategoryDir};
    // Selecting item 0 also loads that hairstyle, by way of the selection signal.
    FillThumbnails(m_page->ImageEnMView1, HairCategoryDirs, 0);
}

void HairFitting::ImageEnMView1ImageSelect(int index)
{
    LoadHairstyle(m_page->ImageEnMView1->filePath(index));
    // Kept so that a later FormShow selects the same position again.
    SelectedHair = index;
}

void HairFitting::ImageEnMView1ImageDraw(QPainter& canvas, int index, const QRect& cell)
{
    const ThumbnailView* view = m_page->ImageEnMView1;
    const int thumbWidth = view->thumbWidth();
    const int thumbHeight = view->thumbHeight();
    const QColor mark(219, 175, 0);

    // The 0-based position in the view, on white, centred near the bottom of the cell.
    const QString label = QString::number(index);
    const QFontMetrics metrics(canvas.font());
    const int labelWidth = metrics.horizontalAdvance(label);
    const int h = metrics.height();
    const int x = cell.left() + (thumbWidth - labelWidth) / 2;
    // Leaves 4 pixels under the label: in a cell 128 high with a font height of 14, it starts 110
    // below the top.
    const int y = cell.top() + thumbHeight - 4 - h;
    canvas.fillRect(QRect(x, y, labelWidth, h), Qt::white);
    canvas.setPen(mark);
    // drawText takes the baseline, not the top edge, hence the added ascent.
    canvas.drawText(QPoint(x, y + metrics.ascent()), label);

    // A one-pixel border from (Left, Top) to (Left + ThumbWidth - 2, Top + ThumbHeight - 2).
    const QRect border(cell.left(), cell.top(), thumbWidth - 1, thumbHeight - 1);
    // Taking the rectangle inset by one pixel out of the full one leaves only the outline, which
    // is then filled piece by piece.
    const QRegion frame = QRegion(border).subtracted(QRegion(border.adjusted(1, 1, -1, -1)));
    for (const QRect& r : frame)
        canvas.fillRect(r, mark);
}

bool HairFitting::edFrameKeyDown(int key, Qt::KeyboardModifiers shift)
{
    Q_UNUSED(shift); // Delete acts whatever the modifier keys
    ThumbnailView* view = m_page->ImageEnMView1;
    if (key != Qt::Key_Delete || !view->hasFocus() || view->count() == 0)
        return false;
    // A hairstyle of a read-only installation cannot go; asking, then removing its thumbnail,
    // would look as if it had.
    if (FilePlaces(m_context).isShipped(view->filePath(view->selectedIndex()))) {
        m_context.dialogs->information(
            view->window(), tr("This hairstyle came with Lumisage and cannot be deleted: the "
                               "installation folder is read-only. Only the hairstyles you "
                               "added yourself can be deleted."));
        return true;
    }
    // Any answer but Yes keeps the hairstyle, yet the key still counts as handled.
    if (m_context.dialogs->warningYesNo(view->window(), tr("Do you want to delete the hairstyle?"),
                                        QString(), DialogService::No) != DialogService::Yes)
        return true;
    const int index = view->selectedIndex();
    if (index < 0)
        return true;
    // The path is fetched before removeAt, after which the index no longer refers to this file.
    const QString path = view->filePath(index);
    view->removeAt(index);
    // A file that cannot be deleted stays and shows again at the next refill; so does one
    // without its owner's write bit, which counts as read-only, whatever its folder allows.
    const QFileInfo info(path);
    // A symbolic link is let through separately because permissions() describes its target, while
    // remove() deletes just the link.
    if (info.isSymLink() || (info.permissions() & QFileDevice::WriteOwner))
        QFile::remove(path);
    return true;
}
