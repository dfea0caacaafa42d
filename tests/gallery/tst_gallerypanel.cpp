// The gallery strip and its tool bar: numbering, adding, composing, deleting, the outline and
// the numbers drawn on each thumbnail.
#include "GalleryPanel.h"
#include "GalleryStore.h"
#include "HairOverlay.h"
#include "ImageIO.h"
#include "JpegCompare.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "TFormPreview.h"
#include "TFrameBox.h"
#include "TestContext.h"
#include "ThumbnailView.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// The face, the hair and the key colour differ by far more than 40 in at least one channel, so
// differingPixels counts a face pixel that turned into hair, or a hair pixel that was left out.
const QRgb kFace = qRgb(30, 60, 200);
const QRgb kHair = qRgb(200, 40, 30);
const QRgb kKey = qRgb(255, 255, 255);

// The name is appended directly, so this relies on GalleryFolder() returning a path that ends in a
// separator.
QString galleryFile(TestContext& t, const QString& name)
{
    return GalleryStore::GalleryFolder(t.installDir()) + name;
}

// Writes short texts, not pictures: "0001.jpg" holds "gallery 0001.jpg". Names and numbering can
// be tested that way, the contents show later whether a file was touched, and decoding such a file
// fails. Stops at the first file that cannot be written.
bool writeGallery(TestContext& t, const QStringList& names)
{
    for (const QString& name : names) {
        if (!t.writeFile(QStringLiteral("Preview/") + name, "gallery " + name.toLatin1()))
            return false;
    }
    return true;
}

// Reads the folder from disk on each call, sorted by name. Subfolders are not listed, so
// deleteAll() checks its "Keep" folder separately.
QStringList galleryNames(TestContext& t)
{
    return QDir(GalleryStore::GalleryFolder(t.installDir())).entryList(QDir::Files, QDir::Name);
}

// What the strip holds, in its own order. This can differ from galleryNames(), which asks the
// disk: addIntoUnwritableFolder() relies on the two being separate.
QStringList stripNames(const GalleryPanel& panel)
{
    QStringList names;
    for (int i = 0; i < panel.ImageEnMViewPreview->count(); ++i)
        names << QFileInfo(panel.ImageEnMViewPreview->filePath(i)).fileName();
    return names;
}

// The same picture but for JPEG error, which stays along the sharp edges of the hair: at most
// 3 % of the pixels differ (a hairstyle moved by a few pixels changes far more).
bool looksAlike(const QImage& a, const QImage& b)
{
    // The sizes are compared first because differingPixels returns a sum of areas when they
    // differ. Multiplying instead of dividing keeps the limit exact: a 228 x 314 picture has 71592
    // pixels, so 2147 differing ones pass (214700 <= 214776) and 2148 do not.
    return a.size() == b.size() && differingPixels(a, b) * 100 <= 3 * a.width() * a.height();
}

// A face that shows where each of its pixels lies.
QImage texturedFace(QSize size)
{
    // Red runs from 40 to 199 across and green from 60 to 209 down, which is too gradual for a
    // small shift to exceed the tolerance of 40 per channel. The 16-pixel checks in blue make up
    // for that: from x = 15 to x = 16 in the top row blue jumps from 120 to 200, so a shifted
    // picture differs along every edge of the checks.
    QImage face(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            face.setPixel(x, y,
                          qRgb(40 + (x * 160) / size.width(), 60 + (y * 150) / size.height(),
                               ((x / 16 + y / 16) % 2) ? 200 : 120));
    return face;
}

// A hairstyle picture: dark blocks of hair on the white that is left out.
QImage hairPicture()
{
    // The same size as the face view, so that the unmoved hair covers it exactly. The background
    // must be kKey, the colour composition() makes transparent.
    QImage hair(228, 314, QImage::Format_RGB32);
    hair.fill(kKey);
    QPainter painter(&hair);
    painter.fillRect(20, 10, 188, 60, kHair);
    // The side blocks begin at y = 60 while the top block reaches y = 69, so they paint over its
    // lower ends. The 9 x 9 block further down stands alone in the middle of the face, with the
    // key colour all around it.
    painter.fillRect(10, 60, 40, 200, qRgb(90, 50, 20));
    painter.fillRect(178, 60, 40, 200, qRgb(90, 50, 20));
    painter.fillRect(100, 120, 9, 9, kHair);
    return hair;
}

// A panel of the design size with a plain face and no hair.
struct Fixture
{
    // The pictures a test wants to find in the strip must be on disk before this runs, since
    // FormShow() fills the strip.
    explicit Fixture(TestContext& t) : panel(t)
    {
        panel.resize(GalleryPanel::kToolBarWidth + GalleryPanel::kDesignStripWidth, 200);
        QImage face(228, 314, QImage::Format_RGB32);
        face.fill(kFace);
        // The function keeps its own copy of the face, because the local image is gone when the
        // panel asks for it later. The other four parts of the source stay empty, so an added
        // picture is the plain face, 228 x 314.
        panel.setComposeSource(GalleryComposeSource{[face] { return face; }, {}, {}, {}, {}});
        // Shown first, as the main window is when it sizes and fills its strip.
        panel.show();
        // Waiting comes before FormShow(), so that the strip is sized and filled in a window that
        // is really on screen.
        exposed = QTest::qWaitForWindowExposed(&panel);
        panel.FormShow();
    }
    bool exposed = false;
    GalleryPanel panel;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot with a partner ending
// in _data runs once for each row that the partner adds, and the column names there must match
// those in QFETCH. Tests that touch files create their own TestContext, so no test depends on the
// gallery another one left.
class TestGalleryPanel : public QObject
{
    Q_OBJECT

private slots:
    void settings();
    void thumbSize_data();
    void thumbSize();
    void startUp();

    void addNumbering_data();
    void addNumbering();
    void addAfterDeleteAll();
    void addAfterSingleDelete();
    void addIntoUnwritableFolder();
    void addWithoutFace();
    void rightClickAdds();
    void composition_data();
    void composition();

    void outlineAndNumber_data();
    void outlineAndNumber();
    void showNumbersButton();
    void firstAndLast();

    void deleteAll_data();
    void deleteAll();
    void deleteAllLeavesWhatItMayNot_data();
    void deleteAllLeavesWhatItMayNot();

    void previewOfSelection();
    void doubleClickOpensPreview();
    void corruptPicture();
    void help();
};

// Uses a bare panel instead of the Fixture: these values must hold as soon as the panel is
// constructed, before it is shown or FormShow() has run.
void TestGalleryPanel::settings()
{
    TestContext t;
    GalleryPanel panel(t);
    ThumbnailView* strip = panel.ImageEnMViewPreview;
    QCOMPARE(strip->gridWidth(), 1);
    QCOMPARE(strip->horizBorder(), 2);
    QCOMPARE(strip->vertBorder(), 2);
    QCOMPARE(strip->bottomGap(), 3);
    QCOMPARE(strip->selectionWidth(), 2);
    QCOMPARE(strip->selectionColor(), QColor(219, 175, 0));
    QVERIFY(!strip->keyNavigation());
    QVERIFY(!strip->hasBorder());
    QCOMPARE(strip->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(strip->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(strip->toolTip(), QStringLiteral("Double click to enlarge"));
    QCOMPARE(panel.ToolBar2->orientation(), Qt::Vertical);

    // Pairs each tool button with its hint, so that one loop can check the hint, the size and the
    // icon of all eight.
    const QList<QPair<QToolButton*, QString>> hints{
        {panel.tbAddGalery, "Add to Gallery"}, {panel.tbExport, "Export selected"},
        {panel.tbPrint, "Print selected"},     {panel.ToolButton6, "Go to first"},
        {panel.ToolButton5, "Go to last"},     {panel.tbShowGalleryThumbs, "Show pictures number"},
        {panel.tbDeleteAll, "Delete All"},     {panel.ToolButton4, "Gallery Help"}};
    for (const auto& [button, hint] : hints) {
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->size(), QSize(39, 38));
        QVERIFY(!button->icon().isNull());
    }
    QVERIFY(panel.tbShowGalleryThumbs->isCheckable());
    QVERIFY(!panel.ShowGalleryNumbers);
}

// The expected cells follow one pattern: the width less 35, divided by the columns, and a height
// of 314/228 of the result. For 88 that is 53 and 72.99, rounded to 73; for 141 in two columns it
// is 106 / 2 = 53 again.
void TestGalleryPanel::thumbSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSize>("cell");
    QTest::newRow("design strip") << 88 << 1 << QSize(53, 73);
    QTest::newRow("wider") << 100 << 1 << QSize(65, 90);
    // Exact halves go to the even neighbour: 57 * 314 / 228 is 78.5 and becomes 78, while 171 *
    // 314 / 228 is 235.5 and becomes 236. Ordinary rounding up would fail the first of these rows,
    // and cutting off the fraction would fail the second.
    QTest::newRow("half down to even") << 92 << 1 << QSize(57, 78);
    QTest::newRow("half up to even") << 206 << 1 << QSize(171, 236);
    QTest::newRow("two columns") << 141 << 2 << QSize(53, 73);
    // A strip with no room for a cell gives an empty size, not a negative one.
    QTest::newRow("too narrow") << 30 << 1 << QSize(0, 0);
}

void TestGalleryPanel::thumbSize()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(QSize, cell);
    QCOMPARE(GalleryThumbSize(width, columns), cell);
}

void TestGalleryPanel::startUp()
{
    TestContext t;
    // Makes sure that the folder found below was created by the panel's constructor and was not
    // there already.
    QVERIFY(!QFileInfo::exists(t.path("Preview")));
    {
        GalleryPanel empty(t);
        QCOMPARE(empty.LastGalleryNumber, 0);
        QVERIFY(QFileInfo(t.path("Preview")).isDir());
    }
    // Written out of order and with gaps: the last number must be the highest one, 12, and not the
    // count of 3, and the strip must sort by name.
    QVERIFY(writeGallery(t, {"0003.jpg", "0012.jpg", "0001.jpg"}));
    Fixture f(t);
    QCOMPARE(f.panel.LastGalleryNumber, 12);
    QCOMPARE(f.panel.ImageEnMViewPreview->width(), GalleryPanel::kDesignStripWidth);
    QCOMPARE(f.panel.ImageEnMViewPreview->thumbWidth(), 53);
    QCOMPARE(f.panel.ImageEnMViewPreview->thumbHeight(), 73);
    QCOMPARE(stripNames(f.panel), (QStringList{"0001.jpg", "0003.jpg", "0012.jpg"}));
    QCOMPARE(f.panel.ImageEnMViewPreview->selectedIndex(), 0);
}

void TestGalleryPanel::addNumbering_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("selected");
    QTest::newRow("empty folder") << QStringList{} << "0001.jpg" << 0;
    QTest::newRow("0001..0005") << QStringList{"0001.jpg", "0002.jpg", "0003.jpg", "0004.jpg",
                                               "0005.jpg"}
                                << "0006.jpg" << 5;
    // A name that is no number takes no part in the numbering, but it does in the order: 0003.jpg
    // lands between 0002.jpg and abc.jpg, at index 2.
    QTest::newRow("abc.jpg listed last")
        << QStringList{"0001.jpg", "0002.jpg", "abc.jpg"} << "0003.jpg" << 2;
    // Four digits are the least, not the most. The strip sorts names as text, so 10000.jpg comes
    // before 9998.jpg and the new picture is the first one, not the last.
    QTest::newRow("past 9999") << QStringList{"9998.jpg", "9999.jpg"} << "10000.jpg" << 0;
}

void TestGalleryPanel::addNumbering()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, added);
    QFETCH(int, selected);
    TestContext t;
    QVERIFY(writeGallery(t, existing));
    Fixture f(t);
    f.panel.MenuAddClick();
    QCOMPARE(t.dialogs.texts(), QStringList{});

    // The strip's expected order is worked out by sorting the names, since the new one does not
    // always belong at the end.
    QStringList expected = existing;
    expected << added;
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(galleryNames(t), expected);
    // Nothing that was there was touched.
    for (const QString& name : existing) {
        QFile file(galleryFile(t, name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "gallery " + name.toLatin1());
    }
    const QString file = galleryFile(t, added);
    QVERIFY(ImageIO::readFile(file).ok());
    QCOMPARE(ImageIO::readFile(file).image.size(), QSize(228, 314));

    ThumbnailView* strip = f.panel.ImageEnMViewPreview;
    QCOMPARE(strip->selectedIndex(), selected);
    QCOMPARE(QFileInfo(strip->filePath(selected)).fileName(), added);
    // The added picture must be scrolled into view as well as selected. In the row with six
    // pictures, cells 73 high need over 430 pixels in a panel 200 high, so this fails if the strip
    // stays at the top.
    QVERIFY(strip->viewport()->rect().contains(strip->cellRect(selected)));
}

void TestGalleryPanel::addAfterDeleteAll()
{
    TestContext t;
    QVERIFY(writeGallery(t, {"0001.jpg", "0002.jpg", "0007.jpg"}));
    Fixture f(t);
    // The answer has to be queued before the click, because the question is asked and answered
    // within the call.
    t.dialogs.answers = {DialogService::Yes};
    f.panel.tbDeleteAllClick();
    QCOMPARE(f.panel.LastGalleryNumber, 0);
    f.panel.MenuAddClick();
    // With the count back at 0 the numbering starts over; had it gone on from 7, this would be
    // 0008.jpg.
    QCOMPARE(galleryNames(t), QStringList{"0001.jpg"});
}

void TestGalleryPanel::addAfterSingleDelete()
{
    TestContext t;
    QVERIFY(writeGallery(t, {"0001.jpg", "0002.jpg", "0003.jpg"}));
    Fixture f(t);
    // Index 2 is 0003.jpg, the picture with the highest number, and so the one case where reusing
    // a freed number would show.
    f.panel.ImageEnMViewPreview->setSelectedIndex(2);
    QVERIFY(f.panel.DeleteSelectedPicture());
    // Deleting one picture leaves the counter alone, unlike Delete All, so the next picture
    // becomes 0004.jpg and 0003.jpg stays unused.
    QCOMPARE(f.panel.LastGalleryNumber, 3);
    f.panel.MenuAddClick();
    QCOMPARE(galleryNames(t), (QStringList{"0001.jpg", "0002.jpg", "0004.jpg"}));
}

void TestGalleryPanel::addIntoUnwritableFolder()
{
    TestContext t;
    QVERIFY(writeGallery(t, {"0001.jpg", "0002.jpg"}));
    Fixture f(t);
    // The gallery folder turns into a plain file: nothing can be written below it, whoever
    // we run as.
    const QString folder = t.path("Preview");
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(t.writeFile("Preview", "not a folder"));

    QTest::mouseClick(f.panel.tbAddGalery, Qt::LeftButton);
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    // What failed, on which file, and why, each said once.
    const QString text = t.dialogs.texts().constFirst();
    QVERIFY2(text.startsWith(QStringLiteral("Cannot create file")), qPrintable(text));
    QVERIFY2(text.count(QStringLiteral("Cannot create file")) == 1, qPrintable(text));
    QVERIFY2(text.count(QStringLiteral("0003.jpg")) == 1, qPrintable(text));
    // The failed add has used up number 3, yet the strip still lists just the two earlier
    // pictures, although their files are gone from disk: it is not filled again after a failure.
    QCOMPARE(f.panel.LastGalleryNumber, 3);
    QCOMPARE(stripNames(f.panel), (QStringList{"0001.jpg", "0002.jpg"}));

    // The number stays used: the next add takes the one after it.
    QVERIFY(QFile::remove(folder));
    // Nothing stands at the folder's path any more, so this add also has to create the folder. The
    // two earlier pictures went with the old one, which leaves the new file alone there.
    f.panel.MenuAddClick();
    QCOMPARE(galleryNames(t), QStringList{"0004.jpg"});
}

void TestGalleryPanel::addWithoutFace()
{
    TestContext t;
    GalleryPanel panel(t);
    // A null image stands for having no face. The user gets a message, and neither a number nor a
    // file is used up.
    panel.setComposeSource(GalleryComposeSource{[] { return QImage(); }, {}, {}, {}, {}});
    panel.MenuAddClick();
    QCOMPARE(t.dialogs.count(DialogCall::Information), 1);
    QCOMPARE(panel.LastGalleryNumber, 0);
    QVERIFY(galleryNames(t).isEmpty());
}

void TestGalleryPanel::rightClickAdds()
{
    TestContext t;
    Fixture f(t);
    QWidget* viewport = f.panel.ImageEnMViewPreview->viewport();
    // The left click comes first to show that only the right button adds a picture, at the very
    // same point.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(galleryNames(t).isEmpty());
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(galleryNames(t), QStringList{"0001.jpg"});
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(20, 20));
    QCOMPARE(galleryNames(t), (QStringList{"0001.jpg", "0002.jpg"}));
}

void TestGalleryPanel::composition_data()
{
    QTest::addColumn<QSize>("faceSize");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("nudge");   // frame steps right and down
    QTest::addColumn<QPoint>("stretch"); // frame steps wider and taller
    QTest::newRow("moved right and down")
        << QSize(228, 314) << QPoint() << QPoint(23, 31) << QPoint(0, 0);
    QTest::newRow("stretched") << QSize(228, 314) << QPoint() << QPoint(0, 0) << QPoint(17, 9);
    // Negative steps go the other way: 11 to the left and 14 down, then 29 narrower and 21
    // shorter.
    QTest::newRow("narrowed, lowered and moved")
        << QSize(228, 314) << QPoint() << QPoint(-11, 14) << QPoint(-29, -21);
    // A 320 x 430 face in the 228 x 314 view can scroll by at most 92 and 116, so 37 and 52 are
    // within reach. Here the saved picture must also hold the parts of the face outside the view.
    QTest::newRow("larger face scrolled")
        << QSize(320, 430) << QPoint(37, 52) << QPoint(9, 6) << QPoint(5, 12);
}

// Takes a grab of the real face view with the hair over it as the model, adds a picture with the
// tool bar button and compares the two. Then it hides the hair, zooms and scrolls the face, adds
// again and expects the same picture as before.
void TestGalleryPanel::composition()
{
    QFETCH(QSize, faceSize);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, nudge);
    QFETCH(QPoint, stretch);
    TestContext t;
    GalleryPanel panel(t);

    // The face view of the main window, 228 x 314, with the hair overlay over it.
    PictureView face;
    face.setFrameShape(QFrame::NoFrame);
    face.resize(228, 314);
    face.setPicture(texturedFace(faceSize));
    HairOverlay overlay;
    overlay.AttachFaceView(&face);
    // The frame is editing help and no part of the look, so it must not be in the grab that the
    // saved picture is compared with.
    overlay.FrameBoxHair->HideFrame();
    overlay.FrameBoxHair->Active = false;
    // Must be the background colour of hairPicture(); otherwise its white would cover the face.
    overlay.ImageHair->setTransparentColor(kKey);
    overlay.ImageHair->setPicture(hairPicture());
    overlay.ResetHairRect();
    // The frame buttons move and stretch the frame one step at a time.
    const auto steps = [](int n) { return n < 0 ? -1 : 1; };
    // One call for each step, with the sign giving the direction: -11 becomes eleven calls of
    // Nudge(-1, 0). For 0 the loop does not run, so the 1 that the helper returns for it is never
    // used.
    for (int i = 0; i < std::abs(nudge.x()); ++i)
        overlay.FrameBoxHair->Nudge(steps(nudge.x()), 0);
    for (int i = 0; i < std::abs(nudge.y()); ++i)
        overlay.FrameBoxHair->Nudge(0, steps(nudge.y()));
    for (int i = 0; i < std::abs(stretch.x()); ++i)
        overlay.FrameBoxHair->Stretch(steps(stretch.x()), 0);
    for (int i = 0; i < std::abs(stretch.y()); ++i)
        overlay.FrameBoxHair->Stretch(0, steps(stretch.y()));
    // Guards the test itself: if the steps had left the hair in its full-size place, a composition
    // that ignores the frame would pass too.
    QVERIFY(overlay.ImageHair->geometry() != QRect(0, 0, 228, 314));

    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    face.setOffsetX(scroll.x());
    face.setOffsetY(scroll.y());
    // Fails here if the view has limited the offsets, since the crop of the saved picture below
    // uses the requested ones.
    QCOMPARE(QPoint(face.offsetX(), face.offsetY()), scroll);
    const QImage shown = face.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    panel.setComposeSource(&face, overlay.ImageHair);
    QTest::mouseClick(panel.tbAddGalery, Qt::LeftButton);
    QCOMPARE(t.dialogs.texts(), QStringList{});
    const ImageIO::DecodeResult saved = ImageIO::readFile(galleryFile(t, "0001.jpg"));
    QVERIFY2(saved.ok(), qPrintable(saved.error));
    // The whole face is saved in its own size, not just the part the view shows.
    QCOMPARE(saved.image.size(), faceSize);
    // The part of the picture the view shows is what the view shows, but for the JPEG's error.
    const QImage part = saved.image.copy(QRect(scroll, shown.size()));
    QVERIFY2(looksAlike(part, shown), qPrintable(QStringLiteral("%1 of %2 pixels differ")
                                                     .arg(differingPixels(part, shown))
                                                     .arg(shown.width() * shown.height())));

    // On the Make-up page the hair is hidden, and a picture added there still has it where it
    // shows on the Hairstyle page, also while outlining zooms the face to 300 % and scrolls it
    // (back at 100 % the view scrolls in proportion, as far as it can).
    overlay.HideAll();
    face.setZoom(300);
    // At 300 % one picture pixel takes three view pixels, so the scroll of 37 and 52 becomes 111
    // and 156; the 2 added below makes 113 and 158, which are no multiples of 3. The small face
    // had no scroll to scale. Enlarged to 684 x 942 it can move by up to 456 and 628, so 150 and
    // 250 are reachable.
    const QPoint outlining = faceSize == QSize(228, 314) ? QPoint(150, 250) : scroll * 3;
    face.setOffsetX(outlining.x() + 2);
    face.setOffsetY(outlining.y() + 2);
    QCOMPARE(QPoint(face.offsetX(), face.offsetY()), outlining + QPoint(2, 2));
    QTest::mouseClick(panel.tbAddGalery, Qt::LeftButton);
    const ImageIO::DecodeResult hidden = ImageIO::readFile(galleryFile(t, "0002.jpg"));
    QVERIFY2(hidden.ok(), qPrintable(hidden.error));
    // Compared with the first saved picture and not with a new grab, because the view now shows an
    // enlarged face without hair.
    QVERIFY(looksAlike(hidden.image, saved.image));
}

void TestGalleryPanel::outlineAndNumber_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::newRow("outline only") << false;
    QTest::newRow("with number") << true;
}

// Calls the strip's drawing handler directly on a canvas larger than the cell, so that anything
// drawn outside the cell shows up as well. The file is no real picture, which does not matter
// here: only its name is needed for the number.
void TestGalleryPanel::outlineAndNumber()
{
    QFETCH(bool, numbers);
    TestContext t;
    QVERIFY(writeGallery(t, {"0007.jpg"}));
    Fixture f(t);
    f.panel.ShowGalleryNumbers = numbers;

    // A green that neither the outline nor the label uses, so a pixel of this colour was not drawn
    // on.
    const QRgb paper = qRgb(0, 128, 0);
    QImage canvas(100, 120, QImage::Format_RGB32);
    canvas.fill(paper);
    const int left = 5, top = 7, tw = 53, th = 73;
    {
        QPainter painter(&canvas);
        f.panel.ImageEnMViewPreviewImageDraw(painter, 0, left, top);
    }
    // The same colour as the strip's selection, which settings() checks.
    const QRgb outline = qRgb(219, 175, 0);
    // The outline: width and height ThumbWidth - 1 and ThumbHeight - 1 from the cell's corner.
    for (int x = left; x <= left + tw - 2; ++x) {
        QCOMPARE(canvas.pixel(x, top), outline);
        QCOMPARE(canvas.pixel(x, top + th - 2), outline);
    }
    for (int y = top; y <= top + th - 2; ++y) {
        QCOMPARE(canvas.pixel(left, y), outline);
        QCOMPARE(canvas.pixel(left + tw - 2, y), outline);
    }
    // With the corner at 5, 7 and a cell of 53 x 73, the outline ends at x = 56 and y = 78. The
    // column at 57 and the row at 79 still belong to the cell and must stay free.
    QCOMPARE(canvas.pixel(left + tw - 1, top + 10), paper);
    QCOMPARE(canvas.pixel(left + 10, top + th - 1), paper);

    // The label sits in the bottom-left corner, on white, and ends on the outline's bottom.
    const QFontMetrics metrics(QPainter(&canvas).font());
    // The expected place is computed from the canvas painter's default font, so the test does not
    // depend on the fonts of the machine. The box ends on row 78, the bottom line of the outline.
    const QRect box(left, top + th - 1 - metrics.height(), metrics.horizontalAdvance("0007"),
                    metrics.height());
    int white = 0, dark = 0, untouched = 0;
    // The loops leave out the outline: y stops before bottom(), which is row 78, and x starts one
    // past the left line. Its pixels would otherwise count as drawn even when there is no label.
    for (int y = box.top(); y < box.bottom(); ++y) {
        for (int x = box.left() + 1; x <= box.right(); ++x) {
            const QRgb pixel = canvas.pixel(x, y);
            white += pixel == qRgb(255, 255, 255);
            // The paper has to be excluded by name: its grey value is 64, so it would pass for
            // dark text. The limit of 80 leaves room for smoothed letter edges.
            dark += pixel != paper && qGray(pixel) < 80;
            untouched += pixel == paper;
        }
    }
    if (numbers) {
        // The label must fill its whole box with a background; letters painted straight onto the
        // thumbnail would leave paper between them.
        QCOMPARE(untouched, 0);
        QVERIFY(white > 0);
        QVERIFY(dark > 0);
    } else {
        QCOMPARE(white + dark, 0);
    }
    // The middle of the cell stays as it was: the handler draws over the thumbnail without filling
    // it.
    QCOMPARE(canvas.pixel(left + 20, top + 20), paper);
}

void TestGalleryPanel::showNumbersButton()
{
    TestContext t;
    GalleryPanel panel(t);
    panel.tbShowGalleryThumbs->click();
    QVERIFY(panel.tbShowGalleryThumbs->isChecked());
    QVERIFY(panel.ShowGalleryNumbers);
    panel.tbShowGalleryThumbs->click();
    QVERIFY(!panel.ShowGalleryNumbers);
}

void TestGalleryPanel::firstAndLast()
{
    TestContext t;
    {
        // The block ends the first panel before the files are written, so the second one starts
        // with a filled folder. In an empty strip both buttons must leave the selection at -1 and
        // not choose index 0 or the last one.
        Fixture empty(t);
        empty.panel.ToolButton5Click();
        QCOMPARE(empty.panel.ImageEnMViewPreview->selectedIndex(), -1);
        empty.panel.ToolButton6Click();
        QCOMPARE(empty.panel.ImageEnMViewPreview->selectedIndex(), -1);
    }
    QStringList names;
    // Lets the store build the names, so they follow its own format. With no folder given, one
    // character still stands before the number, and mid(1) drops it.
    for (int i = 1; i <= 10; ++i)
        names << GalleryStore::GalleryFileName(QString(), i).mid(1);
    QVERIFY(writeGallery(t, names));
    Fixture f(t);
    ThumbnailView* strip = f.panel.ImageEnMViewPreview;
    f.panel.ToolButton5->click();
    QCOMPARE(strip->selectedIndex(), 9);
    // Ten cells of 73 need over 700 pixels, while the panel is 200 high, so the last one can only
    // be visible after scrolling.
    QVERIFY(strip->verticalScrollBar()->value() > 0);
    QVERIFY(strip->viewport()->rect().contains(strip->cellRect(9)));
    f.panel.ToolButton6->click();
    QCOMPARE(strip->selectedIndex(), 0);
    QCOMPARE(strip->verticalScrollBar()->value(), 0);
}

void TestGalleryPanel::deleteAll_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("message");
    QTest::addColumn<QStringList>("left");

    const QStringList some{"0001.jpg", "0002.jpg", "notes.txt"};
    // The text file does not count as a gallery picture: the strip is empty, so the user gets a
    // message instead of the question, and the file stays even though Yes is waiting as an answer.
    QTest::newRow("empty strip") << QStringList{"notes.txt"} << int(DialogService::Yes)
                                 << QStringList{"There is not saved gallery pictures"}
                                 << QStringList{"notes.txt"};
    QTest::newRow("No") << some << int(DialogService::No)
                        << QStringList{"Do you delete all gallery images?"} << some;
    // After Yes the text file goes too: Delete All empties the folder of its files and not just of
    // the pictures in the strip.
    QTest::newRow("Yes") << some << int(DialogService::Yes)
                         << QStringList{"Do you delete all gallery images?"} << QStringList{};
}

void TestGalleryPanel::deleteAll()
{
    QFETCH(QStringList, files);
    QFETCH(int, answer);
    QFETCH(QStringList, message);
    QFETCH(QStringList, left);
    TestContext t;
    QVERIFY(writeGallery(t, files));
    // A picture one level down, to show that subfolders and their contents survive every answer.
    QVERIFY(t.writeFile("Preview/Keep/inside.jpg", "kept"));
    Fixture f(t);
    const int last = f.panel.LastGalleryNumber;
    t.dialogs.answers = {DialogService::Answer(answer)};
    f.panel.tbDeleteAllClick();

    QCOMPARE(t.dialogs.texts(), message);
    QCOMPARE(galleryNames(t), left);
    QVERIFY(QFileInfo::exists(t.path("Preview/Keep/inside.jpg")));
    QStringList jpegs = left.filter(QStringLiteral(".jpg"));
    QCOMPARE(stripNames(f.panel), jpegs);
    // The answer alone does not tell whether anything was deleted: in the row with the empty strip
    // it is Yes, but the question is never asked. So the expected message has to be the question
    // as well.
    const bool deleted = answer == DialogService::Yes && message.size() == 1 &&
                         message.first().startsWith(QStringLiteral("Do you"));
    QCOMPARE(f.panel.LastGalleryNumber, deleted ? 0 : last);
}

void TestGalleryPanel::deleteAllLeavesWhatItMayNot_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("errors");
    // A picture without its owner's write bit is the user's to keep: it stays without a word.
    QTest::newRow("read-only picture") << false << QStringList{"0002.jpg"} << 0;
    // A folder the user may not write keeps every picture, and the user is told.
    QTest::newRow("read-only folder")
        << true << QStringList{"0001.jpg", "0002.jpg", "0003.jpg"} << 1;
}

void TestGalleryPanel::deleteAllLeavesWhatItMayNot()
{
    QFETCH(bool, readOnlyFolder);
    QFETCH(QStringList, left);
    QFETCH(int, errors);
    TestContext t;
    QVERIFY(writeGallery(t, {"0001.jpg", "0002.jpg", "0003.jpg"}));
    const QString folder = t.path("Preview");
    QVERIFY(QFile::setPermissions(galleryFile(t, "0002.jpg"),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The click below may run as another user, who needs search rights on each folder on the way
    // to the gallery, not just on the gallery itself.
    QVERIFY(Unprivileged::openToEveryone(QFileInfo(t.scratchDir()).absolutePath()));
    QVERIFY(Unprivileged::openToEveryone(t.installDir()));
    QVERIFY(Unprivileged::openToEveryone(folder));
    // Whether a file can be removed depends on write permission for its folder, so taking that
    // away protects all three pictures. Reading and searching stay allowed, so the strip can still
    // list them. This must come after openToEveryone(), which would undo it.
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    Fixture f(t);
    t.dialogs.answers = {DialogService::Yes};
    {
        // Only the click runs with lowered rights. They come back at the end of the block, also
        // when QVERIFY leaves the function early.
        Unprivileged user;
        QVERIFY(user.active());
        QTest::mouseClick(f.panel.tbDeleteAll, Qt::LeftButton);
    }
    // Write permission is restored before the checks, so a failing one cannot leave behind a
    // folder that its owner is unable to empty.
    Unprivileged::openToEveryone(folder);

    QCOMPARE(galleryNames(t), left);
    QCOMPARE(stripNames(f.panel), left);
    QCOMPARE(f.panel.LastGalleryNumber, 0);
    QCOMPARE(t.dialogs.count(DialogCall::Error), errors);
    if (errors) {
        // The question comes first among the recorded texts, so the error is the last one.
        const QString text = t.dialogs.texts().constLast();
        QVERIFY2(text.startsWith(QStringLiteral("Cannot delete file")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("0001.jpg")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Permission denied")), qPrintable(text));
        // The read-only picture was not even tried; the third one failed as well.
        QVERIFY2(text.contains(QStringLiteral("1 more file")), qPrintable(text));
    }
}

void TestGalleryPanel::previewOfSelection()
{
    TestContext t;
    Fixture f(t);
    // Nothing is selected in the empty strip, so there is a message and no dialog opens.
    f.panel.MenuExportClick();
    QCOMPARE(t.dialogs.texts(), QStringList{"There is not a selected gallery picture"});
    QVERIFY(t.modal.shown.isEmpty());

    f.panel.MenuAddClick();
    f.panel.MenuAddClick();
    f.panel.ToolButton6Click();
    TFormPreview preview(t);
    f.panel.setPreviewForm(&preview);
    QSize shown;
    // The script runs in place of the user while the dialog is open and returns its result. It
    // must be queued before the click, which does not return until the dialog is done.
    t.modal.enqueue([&](QDialog*) {
        shown = preview.ImageEn1->picture().size();
        return mrCancel;
    });
    f.panel.tbPrint->click();
    QCOMPARE(t.modal.shown.size(), 1);
    // The panel must use the form it was given and not create one of its own.
    QCOMPARE(t.modal.shown.first().data(), &preview);
    QCOMPARE(shown, QSize(228, 314));
    // The print button only opens the preview.
    QCOMPARE(t.dialogs.count(DialogCall::Print), 0);
}

void TestGalleryPanel::doubleClickOpensPreview()
{
    TestContext t;
    Fixture f(t);
    f.panel.MenuAddClick();
    f.panel.MenuAddClick();
    ThumbnailView* strip = f.panel.ImageEnMViewPreview;
    // The last picture added is selected, so opening 0001.jpg below proves that the clicks moved
    // the selection.
    QCOMPARE(strip->selectedIndex(), 1);
    QString opened;
    t.modal.enqueue([&](QDialog*) {
        // Read while the dialog is open, to catch the selection the preview was opened for.
        opened = QFileInfo(f.panel.selectedFileName()).fileName();
        return mrCancel;
    });
    // The first click selects the picture, the double click opens it.
    const QPoint first = strip->cellRect(0).center();
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(strip->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(t.modal.shown.size(), 1);
    QCOMPARE(opened, QStringLiteral("0001.jpg"));
    QCOMPARE(t.dialogs.texts(), QStringList{});
}

void TestGalleryPanel::corruptPicture()
{
    TestContext t;
    // The text that writeGallery() puts in the file is no JPEG, which makes it the damaged
    // picture; the one added next is real.
    QVERIFY(writeGallery(t, {"0001.jpg"}));
    Fixture f(t);
    f.panel.MenuAddClick();
    ThumbnailView* strip = f.panel.ImageEnMViewPreview;
    // Thumbnails may not be ready when the add returns; without waiting, the checks below could
    // look at cells that are still unfinished.
    strip->waitForThumbnails();
    // The damaged picture shows as an empty cell beside the good one ...
    QVERIFY(strip->thumbnailFailed(0));
    QVERIFY(!strip->thumbnailFailed(1));
    QVERIFY(!strip->thumbnail(1).isNull());
    // ... and the preview says why it cannot show it.
    strip->setSelectedIndex(0);
    f.panel.MenuExportClick();
    QVERIFY(t.modal.shown.isEmpty());
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(t.dialogs.texts().constFirst().startsWith(QStringLiteral("Cannot open file")));
}

void TestGalleryPanel::help()
{
    TestContext t;
    GalleryPanel panel(t);
    panel.ToolButton4->click();
    // The test context records the request instead of opening a help window.
    QCOMPARE(t.help.requests, QStringList{"topic:SHM_contents0012"});
}

// Creates the application object that widgets need and runs the slots. The class with Q_OBJECT is
// defined in this .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestGalleryPanel)
#include "tst_gallerypanel.moc"
