/*
 * Tests the TMakeup view by loading a small generated face file, driving the view with direct
 * calls or Qt events, and comparing pixels, regions and flags afterwards. One shared face file is
 * written before the first test, and most tests load it into a new view, so a test that needs to
 * change a file works on one of its own. Expected pixel values follow from the gradient picture
 * and the three squares stored as regions, so a change to either helper shifts numbers throughout.
 * Direct MouseDown, MouseMove and MouseUp calls check the drawing rules, while the tests that show
 * the window send events to the viewport to cover tracking, scrolling and lost releases.
 */
#include "ColorValue.h"
#include "FaceFile.h"
#include "RandomSource.h"
#include "TMakeup.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cstring>
#include <thread>

namespace {

// A 228 x 314 face: a smooth gradient, so every pixel differs a little from its neighbours.
QImage facePicture()
{
    // The channels run over 100 to 156, 90 to 129 and 80 to 134. A colour shift between -50 and
    // +99 therefore stays within 0 to 255 (156 + 99 = 255), so tests can expect exact sums without
    // clamping.
    QImage image(228, 314, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(100 + x / 4, 90 + y / 8, 80 + (x + y) / 10));
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    // PNG is lossless, which lets the tests compare a loaded picture with its source pixel by
    // pixel. A lossy format would break those comparisons.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TRegionPolygon square(int left, int top, int size)
{
    // Value-initialised, so the points beyond the four corners are zero. Tests that raise Count
    // above 4 rely on those entries having known contents.
    TRegionPolygon p{};
    p.Defined = 1;
    p.Count = 4;
    p.Points[0] = {left, top};
    p.Points[1] = {left + size, top};
    p.Points[2] = {left + size, top + size};
    p.Points[3] = {left, top + size};
    return p;
}

// Writes a plain face file with a lossless payload and regions: left eye, right eye, lips.
QString writeFace(const QString& path, const QByteArray& payload)
{
    // The record comes first in the file and the picture bytes follow directly after it. Both are
    // written raw, so the file matches the in-memory layout of TRegionRecord.
    TRegionRecord record{};
    // The index is one less than the region number: RegionAt answers 1, 2 and 3 for what is stored
    // at 0, 1 and 2. The squares cover x 60 to 80 and 140 to 160 at y 110 to 130, and x 95 to 125
    // at y 220 to 250. The sample points (70, 120) and (150, 120) lie inside the eyes.
    record.Regions[0] = square(60, 110, 20);
    record.Regions[1] = square(140, 110, 20);
    record.Regions[2] = square(95, 220, 30);
    record.Regions[3].Count = 77; // never used, must survive
    record.Unused0 = 0x11223344;
    QFile f(path);
    // An empty path reports the failure, and callers check for it with isEmpty().
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(reinterpret_cast<const char*>(&record), sizeof record);
    f.write(payload);
    return path;
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test. A slot with a matching _data slot runs once per row,
// and the row's values are fetched by column name. The views are built inside the slots, so only
// the temporary folder and the face path carry over from one test to the next.
class TestMakeup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by initTestCase and only read after that. Tests that rewrite or remove a face use
    // another file name in the same folder.
    QString m_face;

    // A view showing the test face at zoom 1 with no scroll offset.
    std::unique_ptr<TMakeup> loadedView()
    {
        // At zoom 1 without scrolling, view coordinates equal picture coordinates, so most tests
        // use one pair of numbers for both. A failed load only warns here, because QVERIFY returns
        // without a value and cannot be used in a function that returns one. The calling test then
        // fails on its own checks.
        auto view = std::make_unique<TMakeup>();
        view->resize(232, 318);
        bool ok = view->LoadFace(m_face);
        if (!ok)
            qWarning("face did not load");
        return view;
    }

private slots:
    // Qt Test calls this slot before the others, and a failure here keeps them from running
    // without their face file.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_face = writeFace(m_dir.filePath("Face.mff"), pngBytes(facePicture()));
        QVERIFY(!m_face.isEmpty());
    }

    void construction()
    {
        // No face is loaded, so these are the bare defaults. RegionsSaved starts true because
        // there are no outlines waiting to be written.
        TMakeup view;
        QCOMPARE(view.Tool, uint8_t(mtColourRegions));
        QCOMPARE(view.ZoomFactor, 1);
        QCOMPARE(view.AirBrush.Size, 10);
        QCOMPARE(view.AirBrush.Intensity, 1);
        QCOMPARE(view.PenColor, clRed);
        QVERIFY(view.RegionsSaved);
    }

    void loadFace()
    {
        auto view = loadedView();
        QVERIFY(view->Loaded);
        QCOMPARE(view->picture().size(), QSize(228, 314));
        // 114 is half the width of 228, while 188 lies below the middle of the height, which would
        // be 157. These two values are the borders between the regions tested in regionAt.
        QCOMPARE(view->FaceCenterX, 114);
        QCOMPARE(view->FaceCenterY, 188);
        // Loading also sets the undo copy, so an undo straight after a load changes nothing.
        QCOMPARE(view->undoCopy(), view->picture());
        QCOMPARE(view->Regions.Regions[2].Points[0].X, 95);
        QCOMPARE(view->FileName, m_face);
    }

    void loadFaceRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // The empty content tells the test not to create the file, so this row covers a path that
        // does not exist.
        QTest::newRow("missing") << "missing.mff" << QByteArray();
        QTest::newRow("text file") << "notes.txt" << QByteArray(5000, 'a');
        QTest::newRow("payload no picture") << "broken.mff" << QByteArray(5000, 'b');
        // 100 bytes are fewer than the region record alone needs, so the load has to fail before
        // there is any picture data to look at.
        QTest::newRow("too short") << "short.mff" << QByteArray(100, 'c');
    }
    void loadFaceRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(name);
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The view already shows a good face, so the test can check that a refused load leaves the
        // name, picture, regions and saved flag as they were. A load that replaced part of this
        // state before finding the error would fail here.
        auto view = loadedView();
        const QImage before = view->picture();
        const TRegionRecord regions = view->Regions;
        QVERIFY(!view->LoadFace(path));
        QCOMPARE(view->FileName, m_face);
        QCOMPARE(view->picture(), before);
        QVERIFY(std::memcmp(&regions, &view->Regions, sizeof regions) == 0);
        QVERIFY(view->RegionsSaved);
    }

    // A face read ahead on another thread is shown by the next LoadFace of its file, exactly as
    // reading the file would show it, and only by that one; a LoadFace of another file drops it.
    void faceReadAheadIsTakenOnceForItsFile()
    {
        const QString ahead = m_dir.filePath("Ahead.mff");
        // QFile::copy does not overwrite an existing file, so a leftover from before has to go
        // first.
        QFile::remove(ahead);
        QVERIFY(QFile::copy(m_face, ahead));
        TFaceContents read;
        // ReadFace is static and needs no view, so it can run outside the GUI thread. The join
        // comes before the first use of the result, so no lock is needed.
        std::thread reader([&] { read = TMakeup::ReadFace(ahead); });
        reader.join();
        QVERIFY(read.Ok);
        auto direct = loadedView();

        // The file changes after it was read: the offered contents are what shows.
        const QImage changed = facePicture().mirrored(true, false);
        // Only the picture changes, since writeFace stores the same regions. Mirroring makes it
        // clearly different because red rises with x, so the test can tell the offered contents
        // from those on disk.
        QVERIFY(!writeFace(ahead, pngBytes(changed)).isEmpty());
        TMakeup view;
        view.OfferFace(read);
        QVERIFY(view.LoadFace(ahead));
        QCOMPARE(view.picture(), direct->picture());
        QVERIFY(std::memcmp(&view.Regions, &direct->Regions, sizeof view.Regions) == 0);
        QCOMPARE(view.FileName, ahead);
        QCOMPARE(view.undoCopy(), direct->picture());
        // The first load used up the offer, so this one reads the disk and shows the mirrored
        // picture.
        QVERIFY(view.LoadFace(ahead));
        QCOMPARE(view.picture(), changed);

        // Offered again, but the next load is for another file. That load must discard the offer,
        // or the one after it would show the old picture of this path.
        view.OfferFace(read);
        QVERIFY(view.LoadFace(m_face));
        QVERIFY(view.LoadFace(ahead));
        QCOMPARE(view.picture(), changed);

        // What cannot be read ahead fails as reading it then would.
        const TFaceContents missing = TMakeup::ReadFace(m_dir.filePath("missing.mff"));
        QVERIFY(!missing.Ok);
        view.OfferFace(missing);
        QVERIFY(!view.LoadFace(m_dir.filePath("missing.mff")));
        QCOMPARE(view.picture(), changed);
    }

    void regionAt_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("region");
        // The borders belong to one side: row 188 itself already counts as lips, and column 114
        // itself still counts as left, so 115 is the first column on the right.
        QTest::newRow("centre row is lips") << 10 << 188 << 3;
        QTest::newRow("centre column above is left eye") << 114 << 100 << 1;
        QTest::newRow("right of centre") << 115 << 100 << 2;
        QTest::newRow("below") << 200 << 300 << 3;
    }
    void regionAt()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, region);
        auto view = loadedView();
        QCOMPARE(view->RegionAt(x, y), region);
    }

    void zoomAndOffsetsConvertOutlinePoints()
    {
        // A view position becomes a picture position by adding the offset and dividing by the
        // zoom, rounding down. For x this gives (10 + 150) / 3 = 53, and for y (20 + 250) / 3 =
        // 90.
        auto view = loadedView();
        view->SetZoomFactor(3);
        view->setOffsetX(150);
        view->setOffsetY(250);
        QCOMPARE(view->offsetX(), 150);
        QCOMPARE(view->offsetY(), 250);
        view->SetTool(mtOutline);
        // (10, 20) in the view is (53, 90) in the picture.
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 20);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 40, 20);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 40, 50);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 10 + 3, 20 - 4); // closes
        QCOMPARE(view->OutlineState, osIdle);
        const TRegionPolygon& stored = view->Regions.Regions[0]; // (160, 270) / 3 lies left, above
        QCOMPARE(stored.Count, 3);
        QCOMPARE(stored.Points[0].X, 53);
        QCOMPARE(stored.Points[0].Y, 90);
        QCOMPARE(stored.Points[1].X, 63); // 190 / 3 = 63.3
        QVERIFY(!view->RegionsSaved);

        // A zoom below 1 ends up as 1, since the conversion divides by it. From 3, both 0 and -2
        // have to give 1, and zoom() then reports 100.
        view->SetZoomFactor(0);
        QCOMPARE(view->ZoomFactor, 1);
        view->SetZoomFactor(-2);
        QCOMPARE(view->ZoomFactor, 1);
        QCOMPARE(view->zoom(), 100);
    }

    // Clicks near the first point at (50, 50): which close the outline, which add a point.
    void closingSquare_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("closes");
        // The square that closes is not symmetric: it reaches four pixels to the left and above
        // but only three to the right and below. The rows test the last offset inside and the
        // first one outside.
        QTest::newRow("x1 - 4") << -4 << 0 << true;
        QTest::newRow("x1 + 3") << 3 << 0 << true;
        QTest::newRow("x1 + 4") << 4 << 0 << false;
        QTest::newRow("x1 - 5") << -5 << 0 << false;
        QTest::newRow("y1 - 4") << 0 << -4 << true;
        QTest::newRow("y1 + 4") << 0 << 4 << false;
    }
    void closingSquare()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, closes);
        auto view = loadedView();
        view->SetTool(mtOutline);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 50);
        // Three points are needed before the test click, because a shorter outline does not close
        // wherever the click lands.
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 80, 60);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 70, 90);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 50 + dx, 50 + dy);
        QCOMPARE(view->OutlineState, closes ? osIdle : osCapturing);
        if (closes)
            QCOMPARE(view->Regions.Regions[0].Count, 3); // the closing click adds no point
        else
            QCOMPARE(view->Outline.Count, 4);
    }

    // Fewer than three points enclose nothing: a click on the first point neither closes such
    // an outline (it would replace a region with a point or a line) nor adds a point.
    void closingNeedsThreePoints()
    {
        auto view = loadedView();
        const TRegionRecord before = view->Regions;
        view->SetTool(mtOutline);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 50);
        // One pixel from the first point, so inside the closing square. With only one point drawn
        // the click is ignored, and Count stays 1.
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 51, 50);
        QCOMPARE(view->OutlineState, osCapturing);
        QCOMPARE(view->Outline.Count, 1);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 90, 60);
        // Two points are still too few, so this click is ignored as well. The outline stays open
        // and can go on from its second point.
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 50);
        QCOMPARE(view->Outline.Count, 2);
        QCOMPARE(view->OutlineState, osCapturing);
        QVERIFY(std::memcmp(&before, &view->Regions, sizeof before) == 0);
        QVERIFY(view->RegionsSaved);
    }

    void handCursorSquare_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("hand");
        // The hand appears over a slightly smaller square, from -3 to +2, than the one that
        // closes, from -4 to +3. A click at -4 or +3 therefore closes the outline although the
        // arrow is showing.
        QTest::newRow("x1 - 3") << -3 << 0 << true;
        QTest::newRow("x1 + 2") << 2 << 0 << true;
        QTest::newRow("x1 - 4") << -4 << 0 << false;
        QTest::newRow("x1 + 3") << 3 << 0 << false;
        QTest::newRow("y1 + 2") << 0 << 2 << true;
        QTest::newRow("y1 + 3") << 0 << 3 << false;
    }
    void handCursorSquare()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, hand);
        auto view = loadedView();
        view->SetTool(mtOutline);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 50);
        view->MouseMove(Qt::NoModifier, 50 + dx, 50 + dy);
        QCOMPARE(view->screenCursor(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(view->RubberTo, QPoint(50 + dx, 50 + dy));
        // Cancelling the outline must also bring back the arrow, even if the hand was showing when
        // the right button went down.
        view->MouseDown(Qt::RightButton, Qt::NoModifier, 0, 0);
        QCOMPARE(view->screenCursor(), Qt::ArrowCursor);
    }

    void hundredPointLimit()
    {
        auto view = loadedView();
        view->SetTool(mtOutline);
        // The clicks run in rows of ten, each one pixel lower than the last. Only every tenth
        // returns to x = 20, ten pixels further down each time, so none falls into the closing
        // square around (20, 20). The last click, with i = 100, must be dropped, which leaves the
        // point with i = 99 in the final place.
        for (int i = 0; i < 101; ++i)
            view->MouseDown(Qt::LeftButton, Qt::NoModifier, 20 + (i % 10) * 10, 20 + i);
        QCOMPARE(view->Outline.Count, 100);
        QCOMPARE(view->Outline.Points[99].Y, 20 + 99);
    }

    void ctrlClickShowsRegionUntilRelease()
    {
        auto view = loadedView();
        const QImage clean = view->picture();
        view->SetTool(mtOutline);
        // Above the centre row, right of the centre column: region 2, the square at 140..160.
        view->MouseDown(Qt::LeftButton, Qt::ControlModifier, 200, 20);
        QCOMPARE(view->Region, uint8_t(2));
        // (140, 110) is a corner of the right eye square and turns green. (150, 150) lies below
        // the square, which ends at y = 130, and keeps its colour.
        QCOMPARE(view->picture().pixel(140, 110), qRgb(0, 255, 0));
        QCOMPARE(view->picture().pixel(150, 150), clean.pixel(150, 150));
        view->MouseUp(Qt::LeftButton, Qt::ControlModifier, 200, 20);
        // The marking is temporary: releasing the button must restore every pixel, or the green
        // line would become part of the makeup.
        QCOMPARE(view->picture(), clean);
    }

    void rightClickCancels()
    {
        auto view = loadedView();
        view->SetTool(mtOutline);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 50);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 70, 50);
        // The right button discards the points without storing them, so RegionsSaved stays true
        // and there is nothing to write.
        view->MouseDown(Qt::RightButton, Qt::NoModifier, 70, 50);
        QCOMPARE(view->Outline.Count, 0);
        QCOMPARE(view->OutlineState, osIdle);
        QVERIFY(view->RegionsSaved);
    }

    void commitShowsYellowWhileHeld()
    {
        auto view = loadedView();
        const QImage clean = view->picture();
        view->SetTool(mtOutline);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 30, 30);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 60, 30);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 60, 60);
        // One pixel off the first point is enough to close. The first point, (30, 30), lies above
        // row 188 and left of column 114, so the outline is stored as region 1.
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 31, 31);
        QCOMPARE(view->picture().pixel(30, 30), qRgb(255, 255, 0));
        view->MouseUp(Qt::LeftButton, Qt::NoModifier, 31, 31);
        QCOMPARE(view->picture(), clean);
        QCOMPARE(view->Regions.Regions[0].Count, 3);
        QCOMPARE(view->Outline.Count, 0);
    }

    // Alt + click mirrors; Shift + click too, since desktops take Alt + click for moving windows.
    void mirror_data()
    {
        QTest::addColumn<int>("modifier");
        QTest::newRow("Alt") << int(Qt::AltModifier);
        QTest::newRow("Shift") << int(Qt::ShiftModifier);
    }
    void mirror()
    {
        QFETCH(int, modifier);
        auto view = loadedView();
        view->SetTool(mtOutline);
        // Half a shape starting on the axis x = 100.
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 200);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 120, 210);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 125, 230);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 103, 240);
        // The position of this click does not matter. (0, 0) belongs to the left eye, yet the
        // shape is stored as the lips.
        view->MouseDown(Qt::LeftButton, Qt::KeyboardModifiers(modifier), 0, 0);
        const TRegionPolygon& lips = view->Regions.Regions[2];
        // The first and last points lie on the axis and are not doubled, so four points become 2 *
        // 4 - 2 = 6. The last one, at x = 103, is moved onto the axis at 100. The copies follow in
        // reverse order to close the shape: 125 becomes 75, then 120 becomes 80.
        QCOMPARE(lips.Count, 6);
        const int expected[6][2] = {{100, 200}, {120, 210}, {125, 230},
                                    {100, 240}, {75, 230},  {80, 210}};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(lips.Points[i].X, expected[i][0]);
            QCOMPARE(lips.Points[i].Y, expected[i][1]);
        }
        QCOMPARE(view->OutlineState, osIdle);
    }

    void mirrorRefusesMoreThan51Points()
    {
        auto view = loadedView();
        view->SetTool(mtOutline);
        // Mirroring n points gives 2n - 2, so 51 points just fill the 100 places and 52 would need
        // 102. The clicks switch between x = 100 and 120 while y grows by 3, so each return to x =
        // 100 is at least six pixels below the first point and does not close the outline.
        for (int i = 0; i < 52; ++i)
            view->MouseDown(Qt::LeftButton, Qt::NoModifier, 100 + (i % 2) * 20, 20 + 3 * i);
        const TRegionRecord before = view->Regions;
        // The signal carries the message for the user as its first argument. The spy also shows
        // that the view stays silent when there is nothing to mirror.
        QSignalSpy refused(view.get(), &TMakeup::mirrorRefused);
        view->MouseDown(Qt::LeftButton, Qt::AltModifier, 0, 0);
        // A refused mirror leaves the outline open with all its points, so the user can carry on
        // or cancel.
        QCOMPARE(view->Outline.Count, 52);
        QCOMPARE(view->OutlineState, osCapturing);
        QVERIFY(std::memcmp(&before, &view->Regions, sizeof before) == 0);
        QCOMPARE(refused.size(), 1); // the user is told why
        QVERIFY(refused.first().first().toString().contains("52"));

        // Alt with nothing drawn does nothing either.
        view->MouseDown(Qt::RightButton, Qt::NoModifier, 0, 0);
        view->MouseDown(Qt::LeftButton, Qt::AltModifier, 0, 0);
        QVERIFY(std::memcmp(&before, &view->Regions, sizeof before) == 0);
        QCOMPARE(refused.size(), 1);

        // One or two points would replace a region with nothing: refused, with the reason.
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 200);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 120, 210);
        view->MouseDown(Qt::LeftButton, Qt::ShiftModifier, 0, 0);
        QCOMPARE(view->Outline.Count, 2);
        QVERIFY(std::memcmp(&before, &view->Regions, sizeof before) == 0);
        QCOMPARE(refused.size(), 2);
    }

    // The view as the user drives it: Qt's own events on its viewport, pictures grabbed from it.
    void rubberBandFollowsTheMouseBetweenClicks()
    {
        auto view = loadedView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->SetTool(mtOutline);
        QWidget* viewport = view->viewport();
        const QImage clean = viewport->grab().toImage();
        // The band is drawn by inverting the pixels beneath it. The mask drops the alpha byte, and
        // because no 8-bit value equals its own complement, an untouched pixel cannot pass as
        // inverted.
        auto inverted = [&](const QImage& shown, int x, int y) {
            return (shown.pixel(x, y) & 0xffffff) == (~clean.pixel(x, y) & 0xffffff);
        };

        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(40, 40));
        // No button is held while the mouse moves on to the next corner.
        QTest::mouseMove(viewport, QPoint(100, 40));
        QImage shown = viewport->grab().toImage();
        // The two end points are left out, and the pixels between them are checked one by one, so
        // a gap in the band would show. The later check at (70, 45) shows that only the line is
        // inverted.
        for (int x = 41; x < 100; ++x)
            QVERIFY2(inverted(shown, x, 40), qPrintable(QString("band pixel %1").arg(x)));
        QVERIFY(!inverted(shown, 70, 45));

        // Over the first point the hand shows: a click there closes the outline.
        QTest::mouseMove(viewport, QPoint(41, 41));
        QCOMPARE(view->screenCursor(), Qt::PointingHandCursor);
        QTest::mouseMove(viewport, QPoint(100, 40));
        QCOMPARE(view->screenCursor(), Qt::ArrowCursor);

        // After the second click the confirmed side stays and the band leaves from its end.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, 40));
        QTest::mouseMove(viewport, QPoint(100, 110));
        shown = viewport->grab().toImage();
        // (70, 40) lies on the confirmed side between the two clicks, and (100, 80) on the band
        // that now starts at the second one.
        QVERIFY(inverted(shown, 70, 40));
        QVERIFY(inverted(shown, 100, 80));

        // Closed, the outline and its band are gone from the window.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, 110));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(view->Regions.Regions[0].Count, 3);
        QTest::mouseMove(viewport, QPoint(150, 150));
        // The whole viewport is compared, so a single pixel left inverted after closing would fail
        // the test.
        QCOMPARE(viewport->grab().toImage(), clean);
    }

    // Points stay on the picture whatever is scrolled while the outline is drawn.
    void scrollingKeepsOutlinePoints()
    {
        auto view = loadedView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->SetZoomFactor(3);
        view->setOffsetX(150);
        view->setOffsetY(250);
        view->SetTool(mtOutline);
        QWidget* viewport = view->viewport();
        auto wheel = [&](int dy) {
            const QPointF at(100, 100);
            // The angle delta of -120 is one notch of a common wheel towards the user. The event
            // goes straight to the viewport, as a real wheel event would.
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        // The reverse of the view's own conversion. It reads the offsets at each call, so it stays
        // right after a scroll. Multiplying by 3 gives positions that divide back exactly: (53,
        // 90) maps to (9, 20) at offsets 150 and 250, and returns as (53, 90).
        auto viewOf = [&](QPoint picture) {
            return picture * 3 - QPoint(view->offsetX(), view->offsetY());
        };
        const QList<QPoint> corners{{53, 90}, {80, 140}, {50, 150}};
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewOf(corners[0]));
        wheel(-120); // down
        QVERIFY(view->offsetY() > 250);
        for (int i = 1; i < 3; ++i) {
            // A click outside the viewport would say nothing about scrolling, so the test first
            // makes sure that the corner is visible.
            QVERIFY(viewport->rect().contains(viewOf(corners[i])));
            QTest::mouseClick(viewport, Qt::LeftButton, {}, viewOf(corners[i]));
        }
        const int scrolled = view->offsetY();
        QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        // The first corner must be in sight again before the outline can be closed on it. Points
        // kept in view coordinates would by now be off by the distance scrolled.
        QApplication::sendEvent(view.get(), &pageUp); // the keyboard scrolls back up
        QVERIFY(view->offsetY() < scrolled);
        QVERIFY(viewport->rect().contains(viewOf(corners[0])));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewOf(corners[0]) + QPoint(1, 1));
        QCOMPARE(view->OutlineState, osIdle);
        const TRegionPolygon& stored = view->Regions.Regions[0];
        QCOMPARE(stored.Count, 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QPoint(stored.Points[i].X, stored.Points[i].Y), corners[i]);
    }

    // A quick second click a few pixels from the first reaches the view as a double click; it
    // is a point of the outline like any other.
    void quickSecondClickCounts()
    {
        auto view = loadedView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->SetTool(mtOutline);
        QWidget* viewport = view->viewport();
        // The native window exists only once the view has been shown. Events given to it pass
        // through Qt's own double click detection, which sending them straight to the viewport
        // would skip.
        QWindow* window = view->windowHandle();
        // Well after any event the test library sent, so no earlier press pairs with ours.
        int time = QTest::lastMouseTimestamp + 10000;
        // As the window system delivers a real mouse: times and places of our choosing.
        auto click = [&](QPoint at, int after) {
            time += after;
            // The window needs positions in its own coordinates, so the viewport point is mapped
            // to the view, which is the top-level window here.
            const QPointF local = viewport->mapTo(view.get(), at);
            const QPointF global = viewport->mapToGlobal(at);
            qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                QEvent::MouseButtonPress, Qt::NoModifier, time);
            qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                QEvent::MouseButtonRelease, Qt::NoModifier, time + 20);
            time += 20;
        };
        click(QPoint(40, 40), 0);
        // A full second after the first click and 50 pixels away, so these two count as separate
        // single clicks. Only the third click follows quickly and closely enough to pair with the
        // one before it.
        click(QPoint(90, 40), 1000);
        click(QPoint(93, 42), 80); // quick, three pixels on
        // Moves the library's clock past the times used here, so that the next test's first press
        // does not pair with the last click.
        QTest::lastMouseTimestamp = time + 10000;
        QCOMPARE(view->Outline.Count, 3);
        QCOMPARE(view->Outline.Points[2].X, 93);
    }

    // With the mouse tracked, a stroke must end with its button: a release that went elsewhere
    // (a dialog, another window) leaves no pencil following the bare mouse.
    void strokeEndsWithTheButton()
    {
        auto view = loadedView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->SetTool(mtPencil);
        QWidget* viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(viewport, QPoint(60, 20));
        const QImage stroke = view->picture();
        QVERIFY(stroke != view->undoCopy());
        // The release is lost; the mouse then moves with no button held.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 90), viewport->mapToGlobal(QPointF(60, 90)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(view->picture(), stroke);
        QVERIFY(!view->Pressed);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(60, 90));

        // Hiding the view ends a press too.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(20, 100));
        QVERIFY(view->Pressed);
        // A hidden view no longer gets the release, so hiding has to end the press. Otherwise the
        // next move after showing it again would go on drawing.
        view->hide();
        QVERIFY(!view->Pressed);
    }

    // A region record from a damaged or foreign file may hold any numbers; colouring, the lip
    // line and showing a region stay inside the picture.
    void randomRegionRecordIsSafe()
    {
        // The fixed seed repeats the same records in every run, so a failing round can be
        // reproduced.
        QRandomGenerator random(20261215);
        for (int round = 0; round < 20; ++round) {
            TRegionRecord record{};
            random.fillRange(reinterpret_cast<quint32*>(&record), sizeof record / 4);
            // Random values could leave a region undefined, and it might then be skipped. Setting
            // the flag makes each one count.
            for (TRegionPolygon& p : record.Regions)
                p.Defined = 1;
            // A random Count is rarely between 1 and 100. Forcing it to 100 in one of the three
            // regions each round makes sure that random coordinates really reach the drawing code.
            record.Regions[round % 3].Count = 100;
            QByteArray bytes(reinterpret_cast<const char*>(&record), sizeof record);
            const QString path = m_dir.filePath(QString("Random%1.mff").arg(round));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes + pngBytes(facePicture()));
            // Closed before the view opens the file, so that all the bytes are on disk and not
            // still in the buffer.
            f.close();
            TMakeup view;
            QVERIFY(view.LoadFace(path));
            view.ApplyMakeup(mkEyes, MakeColorValue(200, 40, 40));
            view.saveUndo();
            view.ApplyMakeup(mkLipstick, MakeColorValue(200, 40, 40));
            view.ApplyMakeup(mkLipLine, MakeColorValue(20, 40, 40));
            view.SetTool(mtOutline);
            view.MouseDown(Qt::LeftButton, Qt::ControlModifier, 10, 250);
            view.MouseUp(Qt::LeftButton, Qt::ControlModifier, 10, 250);
            FixedRandomSource dice(round);
            view.ApplyRandomMakeup(dice);
            QCOMPARE(view.picture().size(), QSize(228, 314));
        }
    }

    void coloursReplaceEachOther()
    {
        auto view = loadedView();
        const QRgb base = view->picture().pixel(70, 120);
        // A channel moves by its value minus 50, so 100 adds 50 to red and the two 50s leave green
        // and blue alone.
        view->ApplyMakeup(mkEyes, MakeColorValue(100, 50, 50));
        QCOMPARE(qRed(view->picture().pixel(70, 120)), qRed(base) + 50);
        view->ApplyMakeup(mkEyes, MakeColorValue(60, 50, 50));
        // The second colour starts from the undo copy, not from the coloured picture, so the
        // result is +10 and not +60.
        QCOMPARE(qRed(view->picture().pixel(70, 120)), qRed(base) + 10);
        // Red grows by one for every four pixels in x: 100 + 150 / 4 = 137 here against 100 + 70 /
        // 4 = 117 at the left eye. That is the extra 20.
        QCOMPARE(qRed(view->picture().pixel(150, 120)), qRed(base) + 10 + 20); // right eye too
        // A press of a tool button saves the base: the next colour adds on top.
        view->saveUndo();
        view->ApplyMakeup(mkLipstick, MakeColorValue(50, 50, 90));
        QCOMPARE(qRed(view->picture().pixel(70, 120)), qRed(base) + 10);
        // (50, 50, 50) changes nothing.
        const QImage before = view->picture();
        view->saveUndo();
        view->ApplyMakeup(mkEyes, MakeColorValue(50, 50, 50));
        QCOMPARE(view->picture(), before);
    }

    void lipLineFramesAndRemembersColour()
    {
        auto view = loadedView();
        view->ApplyMakeup(mkLipLine, MakeColorValue(200, 0, 200));
        // A corner of the lips square, so the line passes through it. Unlike the eye colours, the
        // line takes the given colour as it is.
        QCOMPARE(view->picture().pixel(95, 220), qRgb(200, 0, 200));
        QCOMPARE(view->Regions.LipLineColor, MakeColorValue(200, 0, 200));
        // The colour is kept in the region record, but it does not count as an unsaved outline.
        QVERIFY(view->RegionsSaved);
    }

    void strokeAndUndo()
    {
        auto view = loadedView();
        const QImage clean = view->picture();
        view->SetMakeupColor(MakeColorValue(0, 0, 255));
        view->SetTool(mtPencil);
        view->MouseDown(Qt::LeftButton, Qt::NoModifier, 10, 10);
        view->MouseMove(Qt::NoModifier, 40, 10);
        view->MouseUp(Qt::LeftButton, Qt::NoModifier, 40, 10);
        QCOMPARE(view->picture().pixel(25, 10), qRgb(0, 0, 255));
        view->restoreUndo();
        QCOMPARE(view->picture(), clean);
        // A second undo changes nothing, so undo is not a switch that would bring the stroke back.
        view->restoreUndo();
        QCOMPARE(view->picture(), clean);
    }

    void brushSettingsIgnoreOutOfRange()
    {
        TMakeup view;
        // Values out of range are ignored, not moved to the nearest limit: 201 leaves the size at
        // 10 and does not make it 200. The limits themselves, 200 and 100, are accepted.
        view.SetBrushSize(0);
        view.SetBrushSize(201);
        view.SetBrushIntensity(0);
        view.SetBrushIntensity(101);
        QCOMPARE(view.AirBrush.Size, 10);
        QCOMPARE(view.AirBrush.Intensity, 1);
        view.SetBrushSize(200);
        view.SetBrushIntensity(100);
        QCOMPARE(view.AirBrush.Size, 200);
        QCOMPARE(view.AirBrush.Intensity, 100);
    }

    void complexionThereAndBack()
    {
        auto view = loadedView();
        const QImage clean = view->picture();
        view->ChangeComplexion(-20);
        QVERIFY(view->picture() != clean);
        // A negative change makes the skin lighter, so red goes up.
        QVERIFY(qRed(view->picture().pixel(5, 5)) > qRed(clean.pixel(5, 5)));
        // Zero means the starting picture and not "no further change". It must bring back the
        // exact pixels after a change in either direction, so the changes may not add up or lose
        // anything by rounding.
        view->ChangeComplexion(0);
        QCOMPARE(view->picture(), clean);
        view->ChangeComplexion(10);
        QVERIFY(view->picture() != clean);
        view->ChangeComplexion(0);
        QCOMPARE(view->picture(), clean);
    }

    void randomMakeupRanges()
    {
        FixedRandomSource random(4242);
        for (int round = 0; round < 20; ++round) {
            auto view = loadedView();
            random.setSeed(static_cast<uint32_t>(round * 7919));
            view->ApplyRandomMakeup(random);
            // Taken from a new gradient, since the view's picture is already coloured. Red is 117
            // here, so the extremes are 67 and 216 and no clamping can hide a value that is out of
            // range.
            const QRgb base = facePicture().pixel(70, 120);
            const QRgb eye = view->picture().pixel(70, 120);
            // Eye channels were moved by (c - 50) with c in 0..149.
            QVERIFY(qRed(eye) - qRed(base) >= -50 && qRed(eye) - qRed(base) <= 99);
            // Random makeup ends by saving the undo copy, so the next colour adds to it instead of
            // replacing it.
            QCOMPARE(view->undoCopy(), view->picture());
            const TColor line = view->Regions.LipLineColor;
            // With a line colour of 0 there is nothing to check. Any other colour must have equal
            // red and blue, no green, and channels of at most 99.
            if (line != 0) {
                QCOMPARE(GreenOf(line), 0);
                QCOMPARE(RedOf(line), BlueOf(line));
                QVERIFY(RedOf(line) <= 99);
            }
        }
    }

    void saveRegionsRewritesOnlyTheRecord()
    {
        const QString path = writeFace(m_dir.filePath("Write.mff"), pngBytes(facePicture()));
        // The bytes are kept from before the save, so the test can compare the parts of the file
        // that must not change.
        const QByteArray before = fileBytes(path);
        TMakeup view;
        QVERIFY(view.LoadFace(path));
        view.SetTool(mtOutline);
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 30, 30);
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 60, 30);
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 60, 60);
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 30, 30);
        QVERIFY(!view.RegionsSaved);
        QVERIFY(view.SaveRegions());
        QVERIFY(view.RegionsSaved);
        const QByteArray after = fileBytes(path);
        QCOMPARE(after.size(), before.size());
        // The picture data after the record must stay byte for byte the same, so saving outlines
        // cannot damage the face itself.
        QCOMPARE(after.mid(kRegionRecordSize), before.mid(kRegionRecordSize));
        QVERIFY(after.left(kRegionRecordSize) != before.left(kRegionRecordSize));
        QCOMPARE(after.mid(2448 + 12, 812), before.mid(2448 + 12, 812)); // region 4
        QCOMPARE(after.left(4), before.left(4));

        // A vanished file: the error is reported and the outlines stay pending.
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 30, 30);
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 60, 30);
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 60, 60);
        view.MouseDown(Qt::LeftButton, Qt::NoModifier, 30, 30);
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path)); // a folder where the file was: cannot be opened for writing
        QString error;
        QVERIFY(!view.SaveRegions(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!view.RegionsSaved);
    }

    void implausibleCountsNeverReadPast100()
    {
        TRegionRecord record{};
        record.Regions[0] = square(60, 110, 20);
        // Only four points were set, so the other 96 of the 100 that may be read are zeros. A
        // reader that trusted this number would run far past the array.
        record.Regions[0].Count = 100000;
        record.Regions[2] = square(95, 220, 30);
        // A negative count must act as empty. The lips then have no points, and colouring or
        // framing them has to cope with that.
        record.Regions[2].Count = -7;
        const QString path = m_dir.filePath("Random.mff");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(&record), sizeof record);
        f.write(pngBytes(facePicture()));
        f.close();
        TMakeup view;
        QVERIFY(view.LoadFace(path));
        view.ApplyMakeup(mkEyes, MakeColorValue(200, 200, 200));
        view.ApplyMakeup(mkLipstick, MakeColorValue(200, 200, 200));
        view.ApplyMakeup(mkLipLine, MakeColorValue(200, 200, 200));
        // The count is limited to what the array holds: 100000 becomes 100 and -7 becomes 0.
        QCOMPARE(TMakeup::polygonOf(view.Regions.Regions[0]).size(), 100);
        QCOMPARE(TMakeup::polygonOf(view.Regions.Regions[2]).size(), 0);
    }
};

// Creates the QApplication that the widgets need and then runs the slots. The include after it
// brings in the moc output for the class, which is required because Q_OBJECT is used in a source
// file and not in a header.
QTEST_MAIN(TestMakeup)
#include "tst_makeup.moc"
