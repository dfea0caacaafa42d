/*
 * Checks how choosing a category lists its pictures, how selecting a thumbnail puts that picture
 * on the face as hair, and how the colour box tints it. Fixture joins the page, the frame panel
 * and a face view through HairFitting, over small JPEG files in a temporary install directory. A
 * change of selection in the view is what loads a hairstyle, so filling the view can already
 * change the face. Results are read from two pictures of the overlay: its undo state, which holds
 * the untinted hair, and the shown picture, which holds hair plus tint.
 */
#include "FrameControls.h"
#include "HairFitting.h"
#include "HairstylePage.h"
#include "HsvColorBox.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "TFrameBox.h"
#include "TestContext.h"
#include "ThumbnailView.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace {

// The colour of the cell border, the same as the page's selection colour checked in pageLayout.
const QRgb kMark = qRgb(219, 175, 0);

// A flat block of colour inside a 10 pixel near-white margin, 20 by 35 at the default size. The
// tests sample the middle, well away from the edges that JPEG and scaling blur. Both sides of the
// size must exceed 20, or no block is painted.
QImage plainHairstyle(QRgb colour, QSize size = QSize(40, 55))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(250, 250, 250));
    for (int y = 10; y < size.height() - 10; ++y)
        for (int x = 10; x < size.width() - 10; ++x)
            image.setPixel(x, y, colour);
    return image;
}

// JPEG is lossy, so colours that come from a file are compared per channel with a tolerance. Alpha
// is ignored.
bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The main window's share of the hairstyle fitting: the page, the frame buttons, a face view
// and a temporary install directory with a "Short" category of three hairstyles.
struct Fixture
{
    // Declared before the window, so it is destroyed after the window and the widgets in it.
    TestContext ctx;
    QWidget window;
    // Page and panel are children of the window and the face view is a child of the panel, so Qt
    // deletes them and the fixture does not.
    HairstylePage* page;
    FrameControlsPanel* panel;
    PictureView* face;
    HairFitting* fit;

    Fixture()
    {
        window.resize(600, 450);
        page = new HairstylePage(&window);
        // A width of 186 is what gives the 48 by 66 thumbnails expected in formShow.
        page->setGeometry(400, 0, 186, 450);
        panel = new FrameControlsPanel(&window);
        panel->setGeometry(0, 0, 300, 400);
        face = new PictureView(panel);
        face->setGeometry(30, 40, 232, 318);
        QImage picture(228, 314, QImage::Format_RGB32);
        picture.fill(qRgb(200, 160, 140));
        face->setPicture(picture);
        fit = new HairFitting(ctx, page, panel, &window);
        fit->AttachFaceView(face);

        // The gap in the numbers makes position and file number differ: 010.jpg is at position 2.
        // Only the Short and Char folders exist at first, and some tests rely on the others being
        // missing.
        hairstyle("Short/000.jpg", qRgb(120, 0, 0));
        hairstyle("Short/001.jpg", qRgb(0, 120, 0));
        hairstyle("Short/010.jpg", qRgb(0, 0, 120));
        hairstyle("Char/000.jpg", qRgb(90, 90, 0));
        hairstyle("Char/001.jpg", qRgb(0, 90, 90));
    }

    void hairstyle(const QString& relative, QRgb colour)
    {
        ctx.makeDir(QFileInfo(relative).path());
        // A failed write only warns here; it shows up later as a wrong file list or colour.
        if (!ImageIO::writeJpeg(plainHairstyle(colour), ctx.path(relative), 95))
            qWarning("could not write %s", qPrintable(relative));
    }

    ThumbnailView* view() const { return page->ImageEnMView1; }
    QString file(int index) const { return QFileInfo(view()->filePath(index)).fileName(); }
    QStringList files() const
    {
        QStringList names;
        for (int i = 0; i < view()->count(); ++i)
            names << file(i);
        return names;
    }
    // The colour of the hair picture in the middle of the hair, untinted.
    QRgb hairColour() const
    {
        // The undo state is the hair before tinting. The 0 for a missing picture has alpha 0, so
        // it equals no qRgb() colour, but near() would take it for black.
        const QImage& undo = fit->overlay()->undoState();
        return undo.isNull() ? 0 : undo.pixel(undo.width() / 2, undo.height() / 2);
    }
    QRgb shownColour() const
    {
        // The picture as displayed, with the tint added.
        const QImage& picture = fit->overlay()->ImageHair->picture();
        return picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2);
    }
    void chooseCategory(int item)
    {
        page->cbHairDir->setCurrentIndex(item);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand. That also covers choosing the current item again.
        emit page->cbHairDir->activated(item);
    }
    bool focusCatalogue()
    {
        window.show();
        window.activateWindow();
        // A widget gets keyboard focus only in an active window. Where the window never becomes
        // active this returns false and the caller's QVERIFY fails.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        view()->setFocus();
        return view()->hasFocus();
    }
};

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void pageLayout();
    void thumbSize_data();
    void thumbSize();
    void formShow();

    void numberingAndOrder();
    void labelAndBorder();
    void keySelectionLoadsHairstyle();
    void specialListsChar();
    void typedTextListsInstallDir();
    void emptyCategoryKeepsHairstyle();
    void unreadablePictureIsEmptyCell();

    void colourBoxPicksNeverAccumulate();
    void setHairColorReloadsSelected();
    void colorResetAndHelp();
    void randomShowPieces();
};

void TestCatalogue::pageLayout()
{
    HairstylePage page;
    QCOMPARE(page.cbHairDir->count(), 5);
    QCOMPARE(page.cbHairDir->itemText(3), QStringLiteral("Special"));
    // No item is chosen at first. "Hairstyles" is only text in the edit field, which is why the
    // box must be editable.
    QCOMPARE(page.cbHairDir->currentIndex(), -1);
    QCOMPARE(page.cbHairDir->currentText(), QStringLiteral("Hairstyles"));
    QVERIFY(page.cbHairDir->isEditable());
    QCOMPARE(page.cbHairDir->toolTip(), QStringLiteral("Hairstyle types"));
    QCOMPARE(page.cbHairDir->pos(), QPoint(2, 6));
    QCOMPARE(page.cbHairDir->width(), 103);
    QCOMPARE(page.bColorReset->toolTip(), QStringLiteral("Default hairstyle color"));
    QCOMPARE(page.bColorReset->geometry(), QRect(119, 3, 30, 31));
    QCOMPARE(page.bHelpHairs->toolTip(), QStringLiteral("Hairstyles Help"));
    QCOMPARE(page.bHelpHairs->geometry(), QRect(152, 3, 30, 31));
    QCOMPARE(page.HSVBoxHair->size(), QSize(182, 91));
    QCOMPARE(page.Panel3->height(), 95);
    QCOMPARE(page.Panel13->height(), 37);
    QCOMPARE(page.ImageEnMView1->gridWidth(), 3);
    QCOMPARE(page.ImageEnMView1->horizBorder(), 3);
    QCOMPARE(page.ImageEnMView1->vertBorder(), 3);
    QCOMPARE(page.ImageEnMView1->selectionColor(), QColor(219, 175, 0));
}

// The height follows the width in the 228 by 314 proportion of the face picture: 48 * 314 / 228 =
// 66.1 gives 66.
void TestCatalogue::thumbSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("design") << 186 << QSize(48, 66);
    // 51 * 314 / 228 = 70.24; 62 * 314 / 228 = 85.39; 114 gives exactly 157.
    QTest::newRow("wider") << 194 << QSize(51, 70);
    QTest::newRow("wide") << 227 << QSize(62, 85);
    QTest::newRow("exact") << 383 << QSize(114, 157);
    // A page too narrow for its columns still gives 1 by 1, never zero or a negative size.
    QTest::newRow("tiny") << 10 << QSize(1, 1);
}

void TestCatalogue::thumbSize()
{
    QFETCH(int, width);
    QFETCH(QSize, expected);
    QCOMPARE(CatalogueThumbSize(width, 3, 3), expected);
}

void TestCatalogue::formShow()
{
    Fixture fx;
    // This one call sizes the thumbnails, sets the default colour, lists "Short", selects its
    // first picture and so loads it.
    fx.fit->FormShow();
    QCOMPARE(fx.view()->thumbWidth(), 48);
    QCOMPARE(fx.view()->thumbHeight(), 66);
    QCOMPARE(fx.page->HSVBoxHair->color(), QColor(60, 40, 20));
    QCOMPARE(fx.files(), (QStringList{"000.jpg", "001.jpg", "010.jpg"}));
    QCOMPARE(fx.view()->selectedIndex(), 0);
    QCOMPARE(fx.fit->SelectedHair, 0);
    QCOMPARE(fx.fit->Hair().FileName, fx.ctx.path("Short/000.jpg"));
    QVERIFY(near(fx.hairColour(), qRgb(120, 0, 0)));
    // The tint is added per channel: (120, 0, 0) plus (60, 40, 20).
    QVERIFY(near(fx.shownColour(), qRgb(180, 40, 20)));
    QCOMPARE(fx.fit->overlay()->ImageHair->geometry(), QRect(0, 0, 228, 314));
    TFrameBox* box = fx.fit->overlay()->FrameBoxHair;
    // Right and bottom are the last pixels inside, hence 227 and 313 for a picture of 228 by 314.
    QCOMPARE(box->Frame.FrameRect, (EdgeRect{0, 0, 227, 313}));
    QVERIFY(box->Frame.Hidden);
    QVERIFY(!box->Active);
    QCOMPARE(fx.fit->HairCategoryDir, fx.ctx.path("Short"));
}

void TestCatalogue::numberingAndOrder()
{
    Fixture fx;
    // The last argument is the position to select. FormShow has not run, so the hairstyle gets
    // loaded through the selection alone.
    FillThumbnails(fx.view(), fx.ctx.path("Short"), 1);
    QCOMPARE(fx.files(), (QStringList{"000.jpg", "001.jpg", "010.jpg"}));
    QCOMPARE(fx.view()->selectedIndex(), 1);
    QCOMPARE(fx.fit->SelectedHair, 1);
    QVERIFY(near(fx.hairColour(), qRgb(0, 120, 0)));
    // An index past the end selects nothing and loads nothing.
    FillThumbnails(fx.view(), fx.ctx.path("Short"), 3);
    QCOMPARE(fx.view()->selectedIndex(), -1);
    QCOMPARE(fx.fit->SelectedHair, -1);
    QVERIFY(near(fx.hairColour(), qRgb(0, 120, 0)));
}

void TestCatalogue::labelAndBorder()
{
    Fixture fx;
    fx.fit->FormShow();
    const QSize cell(48, 66);
    // Draws one cell on a dark ground, where every pixel left unpainted keeps (10, 10, 10). The
    // origin (2, 3) is neither zero nor symmetric, so an ignored offset or swapped axes would
    // show.
    auto drawn = [&](int index) {
        QImage image(60, 80, QImage::Format_RGB32);
        image.fill(qRgb(10, 10, 10));
        QPainter p(&image);
        // The expected label size below is measured with the same font.
        p.setFont(fx.view()->font());
        fx.fit->ImageEnMView1ImageDraw(p, index, QRect(QPoint(2, 3), cell));
        return image;
    };
    const QImage two = drawn(2);
    // The border: (2, 3) to (2 + 46, 3 + 64), both corners included.
    for (const QPoint& p :
         {QPoint(2, 3), QPoint(48, 3), QPoint(2, 67), QPoint(48, 67), QPoint(25, 3), QPoint(2, 40)})
        QCOMPARE(two.pixel(p), kMark);
    // The cell's last column is 2 + 47 = 49 and its last row 3 + 65 = 68; the border stops one
    // short of both. The third point shows that it is one pixel thick.
    QCOMPARE(two.pixel(49, 3), qRgb(10, 10, 10));
    QCOMPARE(two.pixel(2, 68), qRgb(10, 10, 10));
    QCOMPARE(two.pixel(3, 4), qRgb(10, 10, 10));

    // The label: its index on white, centred, its bottom 4 pixels above the cell's bottom.
    const QFontMetrics metrics(fx.view()->font());
    // The label is the position in the view, not the file's number: position 2 holds 010.jpg and
    // is labelled 2.
    const int w = metrics.horizontalAdvance(QStringLiteral("2"));
    const int h = metrics.height();
    // With a font height of 13, for example, the top is 3 + 66 - 4 - 13 = 52 and the last row 64.
    const QRect label(2 + (48 - w) / 2, 3 + 66 - 4 - h, w, h);
    int markPixels = 0;
    int whitePixels = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) {
            const QRgb c = two.pixel(x, y);
            // No ground colour may show through: the label's white covers its whole rectangle.
            QVERIFY2(c != qRgb(10, 10, 10), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            // The comparison counts as 0 or 1. Pixels that are not white belong to the digit,
            // smoothed edges included.
            whitePixels += c == qRgb(255, 255, 255);
            markPixels += c != qRgb(255, 255, 255);
        }
    QVERIFY(whitePixels > 0);
    QVERIFY(markPixels > 0);
    // Just outside the rectangle the ground is untouched, so the white is no larger than the text.
    QCOMPARE(two.pixel(label.left() - 1, label.top()), qRgb(10, 10, 10));
    QCOMPARE(two.pixel(label.left(), label.top() - 1), qRgb(10, 10, 10));
    // Different positions, different labels.
    QVERIFY(drawn(1) != two);
    QVERIFY(drawn(10) != two);
}

void TestCatalogue::keySelectionLoadsHairstyle()
{
    Fixture fx;
    fx.fit->FormShow();
    QVERIFY(fx.focusCatalogue());
    QTest::keyClick(fx.view(), Qt::Key_End);
    QCOMPARE(fx.view()->selectedIndex(), 2);
    QCOMPARE(fx.fit->SelectedHair, 2);
    QVERIFY(near(fx.hairColour(), qRgb(0, 0, 120)));
    QTest::keyClick(fx.view(), Qt::Key_Left);
    QCOMPARE(fx.fit->SelectedHair, 1);
    QCOMPARE(fx.fit->Hair().FileName, fx.ctx.path("Short/001.jpg"));
    QVERIFY(near(fx.hairColour(), qRgb(0, 120, 0)));
}

void TestCatalogue::specialListsChar()
{
    Fixture fx;
    fx.fit->FormShow();
    // Moves the selection off 0 first, so that the 0 found after the change of category proves a
    // reset.
    QTest::keyClick(fx.view(), Qt::Key_End);
    // Item 3 reads "Special", but its folder is "Char".
    fx.chooseCategory(3);
    QCOMPARE(fx.fit->HairCategoryDir, fx.ctx.path("Char"));
    QCOMPARE(fx.files(), (QStringList{"000.jpg", "001.jpg"}));
    QCOMPARE(fx.view()->selectedIndex(), 0);
    QCOMPARE(fx.fit->SelectedHair, 0);
    QVERIFY(near(fx.hairColour(), qRgb(90, 90, 0)));
    // Choosing an item again always starts at its first picture.
    fx.view()->setSelectedIndex(1);
    fx.chooseCategory(0);
    QCOMPARE(fx.view()->selectedIndex(), 0);
    QVERIFY(near(fx.hairColour(), qRgb(120, 0, 0)));
}

void TestCatalogue::typedTextListsInstallDir()
{
    Fixture fx;
    fx.fit->FormShow();
    fx.hairstyle("stray.jpg", qRgb(70, 0, 70));
    fx.chooseCategory(2); // "Long" is missing: an empty view
    QCOMPARE(fx.view()->count(), 0);
    // Typed text matches no item, so the index becomes -1 and the install directory itself is
    // listed. Pictures in its subfolders do not appear, only stray.jpg.
    QTest::keyClicks(fx.page->cbHairDir->lineEdit(), QStringLiteral("ab"));
    QCOMPARE(fx.fit->HairDirItemIndex, -1);
    QCOMPARE(fx.fit->HairCategoryDir, fx.ctx.installDir());
    QCOMPARE(fx.files(), QStringList{"stray.jpg"});
    QCOMPARE(fx.view()->selectedIndex(), 0);
    QVERIFY(near(fx.hairColour(), qRgb(70, 0, 70)));
}

void TestCatalogue::emptyCategoryKeepsHairstyle()
{
    Fixture fx;
    fx.fit->FormShow();
    fx.ctx.makeDir(QStringLiteral("Medium"));
    // QImage shares its pixels until one side writes, so this copy keeps the old picture whatever
    // happens to the overlay.
    const QImage before = fx.fit->overlay()->ImageHair->picture();
    for (int item : {1, 4}) { // an empty folder, a missing folder
        fx.chooseCategory(item);
        QCOMPARE(fx.view()->count(), 0);
        QCOMPARE(fx.view()->selectedIndex(), -1);
        QCOMPARE(fx.fit->SelectedHair, -1);
        QCOMPARE(fx.fit->overlay()->ImageHair->picture(), before);
    }
    // The colour reset finds no selected hairstyle to reload and keeps the picture.
    fx.fit->bColorResetClick();
    QVERIFY(near(fx.hairColour(), qRgb(120, 0, 0)));
}

void TestCatalogue::unreadablePictureIsEmptyCell()
{
    Fixture fx;
    fx.fit->FormShow();
    // Written after FormShow, so the view has to be filled again to see it. By name it sorts
    // between 001 and 010, at position 2.
    fx.ctx.writeFile(QStringLiteral("Short/005.jpg"), QByteArray("broken"));
    FillThumbnails(fx.view(), fx.ctx.path("Short"), 0);
    QCOMPARE(fx.files(), (QStringList{"000.jpg", "001.jpg", "005.jpg", "010.jpg"}));
    fx.view()->resize(186, 279);
    // Listing goes by file name and reads no picture, so a failure is known only once the
    // thumbnails have been loaded.
    fx.view()->waitForThumbnails();
    QVERIFY(fx.view()->thumbnailFailed(2));
    QVERIFY(!fx.view()->thumbnailFailed(0));
    // Selecting it leaves the hairstyle on the face.
    fx.fit->ImageEnMView1ImageSelect(2);
    // The selection moves although the hair stays, so SelectedHair need not match the picture on
    // the face.
    QCOMPARE(fx.fit->SelectedHair, 2);
    QVERIFY(near(fx.hairColour(), qRgb(120, 0, 0)));
}

void TestCatalogue::colourBoxPicksNeverAccumulate()
{
    Fixture fx;
    fx.fit->FormShow();
    HsvColorBox* box = fx.page->HSVBoxHair;
    const QRect square = box->squareRect();
    // A press and a release at one point, sent straight to the box; the release ends the pick
    // before the next one begins.
    auto pick = [&](QPoint at) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), box->mapToGlobal(QPointF(at)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), box->mapToGlobal(QPointF(at)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &up);
    };
    const QRgb untinted = fx.hairColour();
    // The centre comes first and last: if tints were added to already tinted hair, the second
    // visit would come out lighter.
    for (const QPoint& at : {square.center(), square.topLeft() + QPoint(3, 3),
                             square.bottomRight() - QPoint(3, 30), square.center()}) {
        pick(at);
        const QColor c = box->color();
        const HairTint tint = fx.fit->Hair().Tint;
        QCOMPARE(qRgb(tint.Red, tint.Green, tint.Blue), c.rgb());
        // Sums stop at 255. The comparison can be exact because it starts from the decoded pixel,
        // not from the colour written to the JPEG.
        const QRgb expected = qRgb(std::min(255, qRed(untinted) + c.red()),
                                   std::min(255, qGreen(untinted) + c.green()),
                                   std::min(255, qBlue(untinted) + c.blue()));
        QCOMPARE(fx.shownColour(), expected);
        QCOMPARE(fx.hairColour(), untinted);
    }
}

void TestCatalogue::setHairColorReloadsSelected()
{
    Fixture fx;
    fx.fit->FormShow();
    // The hairstyle on the face is not the selected one (as after a delete).
    fx.fit->LoadHairstyle(fx.ctx.path("Char/001.jpg"));
    QVERIFY(near(fx.hairColour(), qRgb(0, 90, 90)));
    int picks = 0;
    connect(fx.page->HSVBoxHair, &HsvColorBox::colorChanged, [&] { ++picks; });
    fx.fit->SetHairColor(10, 20, 30);
    // Setting the box from code must not look like a pick by the user, so no signal is sent.
    QCOMPARE(picks, 0);
    QCOMPARE(fx.page->HSVBoxHair->color(), QColor(10, 20, 30));
    // HairTint lists blue first, so {30, 20, 10} is red 10, green 20, blue 30.
    QCOMPARE((fx.fit->Hair().Tint), (HairTint{30, 20, 10}));
    // The selected hairstyle replaces the one on the face: the colour is set by loading the
    // selection again.
    QCOMPARE(fx.fit->Hair().FileName, fx.ctx.path("Short/000.jpg"));
    QVERIFY(near(fx.shownColour(), qRgb(130, 20, 30)));
}

void TestCatalogue::colorResetAndHelp()
{
    Fixture fx;
    fx.fit->FormShow();
    // A zero tint shows the hair as it is in the file.
    fx.fit->SetHairColor(0, 0, 0);
    QVERIFY(near(fx.shownColour(), qRgb(120, 0, 0)));
    fx.page->bColorReset->click();
    QCOMPARE(fx.page->HSVBoxHair->color(), QColor(60, 40, 20));
    QVERIFY(near(fx.shownColour(), qRgb(180, 40, 20)));
    fx.page->bHelpHairs->click();
    QCOMPARE(fx.ctx.help.requests, QStringList{"topic:SHM_contents0008"});
}

void TestCatalogue::randomShowPieces()
{
    Fixture fx;
    fx.fit->FormShow();
    // Category 4 is "Char", although the box has it as item 3: these numbers are not item indexes.
    fx.fit->LoadHairstyleNumber(4, 1);
    QCOMPARE(fx.fit->Hair().FileName, fx.ctx.path("Char/001.jpg"));
    QVERIFY(near(fx.hairColour(), qRgb(0, 90, 90)));
    // A number the category does not hold keeps the hairstyle.
    fx.fit->LoadHairstyleNumber(4, 29);
    QVERIFY(near(fx.hairColour(), qRgb(0, 90, 90)));
    HairOverlay* overlay = fx.fit->overlay();
    overlay->UndoHair();
    QCOMPARE(fx.shownColour(), fx.hairColour());
    // Blue first again: (0, 90, 90) plus red 99, green 59, blue 39 gives (99, 149, 129).
    overlay->ApplyTint({39, 59, 99});
    QVERIFY(near(fx.shownColour(), qRgb(99, 149, 129)));
    // The colour box is not told.
    QCOMPARE(fx.page->HSVBoxHair->color(), QColor(60, 40, 20));
    // The next hairstyle chosen in the catalogue gets the random colour.
    fx.fit->ImageEnMView1ImageSelect(2);
    QVERIFY(near(fx.shownColour(), qRgb(99, 59, 159)));
}

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
