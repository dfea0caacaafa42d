/*
 * Checks the scrolling, zooming picture view: the mapping between view and picture points,
 * fitting, the undo copy, loading and saving, and what is drawn over the picture. State is set
 * through the public methods and read back either from them or from a grab of the viewport. Zoom
 * is a percentage and offsets are in zoomed pixels, so tests that need both set picture and zoom
 * before the offsets. Inverted lines, overlays and the selection outline lie on the screen only
 * and must leave the picture's own pixels alone.
 */
#include "PictureControl.h"
#include "PictureView.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A picture whose pixels differ, so a copy can be told from the original.
QImage gradient(QSize size)
{
    // An empty size gives a null image and the loops do not run, which the undo test relies on.
    // Otherwise the pixel at (3, 4) is (3, 4, 7), for example.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// A view without a frame, so its viewport has exactly the size it is given.
struct PlainView : PictureView
{
    PlainView()
    {
        setFrameShape(QFrame::NoFrame);
        // Hidden bars take no room from the viewport, yet the offsets can still be set.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
};

// Records where the mouse events arrive, as the make-up view and frame box do.
struct RecordingView : PlainView
{
    // The overrides do not call the base class, so the events are only recorded and the view's own
    // mouse handling does not run.
    QList<QPoint> presses, moves, releases;
    void mousePressEvent(QMouseEvent* e) override { presses.append(e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* e) override { moves.append(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override { releases.append(e->position().toPoint()); }
};

QImage shown(PictureView& view)
{
    // One fixed format makes whole grabs comparable with each other and with the images from
    // filled(), since images of different formats do not count as equal.
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestPictureView : public QObject
{
    Q_OBJECT

private slots:
    void convertsMousePointsToPicturePoints()
    {
        PlainView view;
        view.resize(200, 200);
        view.setPicture(filled({400, 400}, Qt::white));
        view.setZoom(300);
        view.setOffsetX(150);
        view.setOffsetY(250);
        QCOMPARE(view.offsetX(), 150);
        QCOMPARE(view.offsetY(), 250);
        // The offset is added before the zoom is divided out: (150 + 10) * 100 / 300 = 53, rounded
        // down, and (250 + 20) * 100 / 300 = 90.
        QCOMPARE(view.toPicture(QPoint(10, 20)), QPoint(53, 90));
    }

    void clampsOffsets_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expectedX");
        QTest::addColumn<int>("expectedY");
        // 228 x 314 at 300 % is 684 x 942 in a 200 x 100 window.
        QTest::newRow("inside") << 40 << 40 << 40;
        // The range runs from 0 to the zoomed size less the window: 684 - 200 = 484 across and 942
        // - 100 = 842 down.
        QTest::newRow("negative") << -7 << 0 << 0;
        QTest::newRow("past the end") << 5000 << 484 << 842;
    }
    void clampsOffsets()
    {
        QFETCH(int, requested);
        QFETCH(int, expectedX);
        QFETCH(int, expectedY);
        PlainView view;
        view.resize(200, 100);
        view.setPicture(filled({228, 314}, Qt::white));
        // The zoom has to come first, as the range depends on it: at 100 % the x offset would end
        // at 228 - 200 = 28 and cut the 40 of the first row.
        view.setZoom(300);
        view.setOffsetX(requested);
        view.setOffsetY(requested);
        QCOMPARE(view.offsetX(), expectedX);
        QCOMPARE(view.offsetY(), expectedY);
    }

    void ignoresNonPositiveAndUnchangedZoom()
    {
        PictureView view;
        QSignalSpy spy(&view, &PictureView::zoomChanged);
        view.setZoom(0);
        view.setZoom(-200);
        // A new view stands at 100 already, so this call changes nothing and must send no signal.
        view.setZoom(100);
        QCOMPARE(view.zoom(), 100);
        QCOMPARE(spy.count(), 0);
        view.setZoom(250);
        QCOMPARE(view.zoom(), 250);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 250);
    }

    void fitsThePictureIntoTheView()
    {
        PictureView view;
        view.setFrameShape(QFrame::NoFrame);
        view.resize(227, 314);
        view.show();
        view.setPicture(filled({228, 314}, Qt::white));
        view.fit();
        // The width decides: 227 / 228 is 99.6 %, rounded down. Rounding up to 100 would leave one
        // column outside the view and bring a scroll bar.
        QCOMPARE(view.zoom(), 99);
        // Fitted, nothing is left to scroll.
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    }

    // Zoomed in, the bars come; zoomed back to a picture the size of the view, they go again and
    // the whole picture shows.
    void scrollBarsGoWhenThePictureFitsAgain()
    {
        PictureView view;
        view.setFrameShape(QFrame::NoFrame);
        view.resize(228, 314);
        view.show();
        // The viewport sizes checked below depend on real layout, so the window has to be on the
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPicture(filled({228, 314}, Qt::white));
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        view.setZoom(300);
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
        QVERIFY(view.verticalScrollBar()->maximum() > 0);
        // The bars may take their room only once events have run, so the check is repeated until
        // it holds or times out.
        QTRY_VERIFY(view.viewport()->width() < 228 && view.viewport()->height() < 314);
        view.setZoom(100);
        // The picture fits only if both bars go together: while one is there, it narrows the
        // viewport and so gives the other a reason to stay.
        QTRY_COMPARE(view.viewport()->size(), QSize(228, 314));
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    }

    void autoFitFollowsPictureAndSize()
    {
        PictureView view;
        view.setFrameShape(QFrame::NoFrame);
        view.resize(108, 131);
        view.show();
        view.setAutoFit(true);
        view.setPicture(filled({228, 314}, Qt::white));
        // The smaller ratio counts: 108 / 228 is 47 % and 131 / 314 is 41.7 %, rounded down to 41.
        QCOMPARE(view.zoom(), 41);
        view.setPicture(filled({54, 65}, Qt::white));
        // Fitting enlarges as well: 108 / 54 gives 200 % and 131 / 65 a little more, so the width
        // limits it. The new picture is fitted without a call to fit().
        QCOMPARE(view.zoom(), 200);
        view.resize(54, 65);
        QCOMPARE(view.zoom(), 100);
    }

    void keepsOneUndoCopy_data()
    {
        QTest::addColumn<QSize>("undoSize");
        QTest::addColumn<bool>("restored");
        QTest::newRow("ordinary copy") << QSize(228, 314) << true;
        // The limit is two pixels on each side: this is the smallest square copy that comes back,
        // while a single row or column does not, however long it is.
        QTest::newRow("2 x 2 is restored") << QSize(2, 2) << true;
        QTest::newRow("one pixel wide") << QSize(1, 5) << false;
        QTest::newRow("one pixel high") << QSize(5, 1) << false;
        QTest::newRow("empty") << QSize(0, 0) << false;
    }
    void keepsOneUndoCopy()
    {
        QFETCH(QSize, undoSize);
        QFETCH(bool, restored);
        PictureView view;
        const QImage saved = gradient(undoSize);
        view.setPicture(saved);
        view.saveUndo();
        // The copy is kept even when it is too small to be restored; the size counts only in
        // restoreUndo().
        QCOMPARE(view.undoCopy(), saved);

        const QImage edited = filled({10, 10}, Qt::red);
        view.setPicture(edited);
        view.restoreUndo();
        QCOMPARE(view.picture(), restored ? saved : edited);

        // Restoring keeps the copy: after another change a second restore gives it again.
        view.picture().fill(Qt::blue);
        view.pictureChanged();
        view.restoreUndo();
        if (restored)
            QCOMPARE(view.picture(), saved);
        else
            QCOMPARE(view.picture(), filled({10, 10}, Qt::blue));
        QCOMPARE(view.undoCopy(), saved);
    }

    void savesUndoBeforeProcessingWhenAutoUndoIsOn()
    {
        PictureView view;
        // Automatic undo is on in a new view, so beginProcessing() alone must make the copy.
        QVERIFY(view.autoUndo());
        view.setPicture(gradient({8, 8}));
        view.beginProcessing();
        QCOMPARE(view.undoCopy(), gradient({8, 8}));

        view.setAutoUndo(false);
        view.setPicture(filled({8, 8}, Qt::green));
        view.beginProcessing();
        // With the option off, the green picture is not saved and the earlier copy stays, rather
        // than being emptied.
        QCOMPARE(view.undoCopy(), gradient({8, 8}));
    }

    void loadsPicturesByContent()
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(gradient({12, 7}).save(&buffer, "PNG"));

        PictureView view;
        // Only bytes are passed, with no file name, so the kind of picture must be found from the
        // data.
        QVERIFY(view.loadFromData(png));
        QCOMPARE(view.picture().size(), QSize(12, 7));
        // Whatever the file held, the picture is brought to this one format. PNG loses nothing, so
        // the pixel can be compared exactly.
        QCOMPARE(view.picture().format(), QImage::Format_RGB32);
        QCOMPARE(view.picture().pixel(3, 4), gradient({12, 7}).pixel(3, 4));

        QString error;
        QVERIFY(!view.loadFromData(QByteArray("certainly no picture"), &error));
        QVERIFY(!error.isEmpty());
        // A failed load leaves the picture that was there before.
        QCOMPARE(view.picture().size(), QSize(12, 7));
    }

    void savesJpeg()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("face.jpg"));
        PictureView view;
        view.setPicture(filled({20, 30}, QColor(200, 100, 50)));
        QVERIFY(view.saveJpeg(path, 90));
        QImage back(path);
        QCOMPARE(back.size(), QSize(20, 30));
        // JPEG does not keep colours exactly, hence the small tolerance.
        QVERIFY(qAbs(qRed(back.pixel(10, 10)) - 200) < 6);
        QString error;
        // The folder "missing" does not exist, so the file cannot be written and the call must
        // return false.
        QVERIFY(!view.saveJpeg(dir.filePath(QStringLiteral("missing/face.jpg")), 90, &error));
    }

    void drawsAndErasesInvertedLines()
    {
        PlainView view;
        view.resize(40, 30);
        view.show();
        view.setPicture(filled({40, 30}, Qt::white));

        view.drawInvertedLine(QPoint(2, 5), QPoint(12, 5));
        QImage screen = shown(view);
        for (int x = 2; x < 12; ++x)
            QCOMPARE(screen.pixel(x, 5), qRgb(0, 0, 0));
        QCOMPARE(screen.pixel(12, 5), qRgb(255, 255, 255)); // the end point is left out
        QCOMPARE(screen.pixel(5, 6), qRgb(255, 255, 255));
        QCOMPARE(view.picture().pixel(5, 5), qRgb(255, 255, 255)); // not into the picture

        // The same line again gives the screen back.
        view.drawInvertedLine(QPoint(2, 5), QPoint(12, 5));
        // Inverting twice gives the old colour back, so the second call takes the line out of the
        // list instead of adding another.
        QVERIFY(view.invertedLines().isEmpty());
        screen = shown(view);
        QCOMPARE(screen.pixel(5, 5), qRgb(255, 255, 255));

        // Confirmed segments stay until the view is repainted after a picture change.
        view.drawInvertedLine(QPoint(0, 0), QPoint(10, 10));
        // The segments meet at (10, 10). Because a line leaves out its end point, only the second
        // one inverts it; inverted by both, it would turn white again.
        view.drawInvertedLine(QPoint(10, 10), QPoint(20, 0));
        QCOMPARE(view.invertedLines().size(), 2);
        view.pictureChanged();
        QVERIFY(view.invertedLines().isEmpty());
        view.drawInvertedLine(QPoint(0, 0), QPoint(10, 10));
        view.restoreUndo(); // no copy: nothing restored, nothing repainted
        view.saveUndo();
        // Now there is a copy, made from the 40 x 30 picture, so the restore changes the picture
        // and drops the line, as pictureChanged() did above.
        view.restoreUndo();
        QVERIFY(view.invertedLines().isEmpty());
    }

    void invertsOverAnyColour()
    {
        PlainView view;
        view.resize(20, 20);
        view.show();
        view.setPicture(filled({20, 20}, QColor(10, 200, 100)));
        view.drawInvertedLine(QPoint(0, 3), QPoint(5, 3));
        // Each channel becomes 255 less its value: 10, 200, 100 turns into 245, 55, 155. The line
        // shows on mid tones only as far as they differ from their inverse.
        QCOMPARE(shown(view).pixel(1, 3), qRgb(245, 55, 155));
    }

    void passesMouseEventsInViewCoordinates()
    {
        RecordingView view;
        view.resize(100, 100);
        view.show();
        view.setPicture(filled({300, 300}, Qt::white));
        view.setZoom(200);
        view.setOffsetX(30);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseMove(view.viewport(), QPoint(15, 25));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(16, 26));
        // The points arrive as they were sent, free of zoom and offset; a subclass converts them
        // itself with toPicture().
        QCOMPARE(view.presses, QList<QPoint>{QPoint(10, 20)});
        QCOMPARE(view.releases, QList<QPoint>{QPoint(16, 26)});
        // The list may hold further moves, so the test asks only whether this one is among them.
        QVERIFY(view.moves.contains(QPoint(15, 25)));
        // x is (30 + 10) * 100 / 200 = 20; y has no offset, so 20 * 100 / 200 = 10.
        QCOMPARE(view.toPicture(view.presses.constFirst()), QPoint(20, 10));
    }

    void laysOverlaysInViewCoordinates()
    {
        PlainView view;
        view.resize(100, 100);
        view.show();
        view.setPicture(filled({100, 100}, Qt::white));
        auto* overlay = new PictureControl(view.overlayParent());
        overlay->setPicture(filled({4, 4}, Qt::red));
        overlay->setGeometry(10, 10, 20, 20);
        // A child added to a parent that is already on the screen stays hidden until it is shown
        // itself.
        overlay->show();
        // The whole view is grabbed, not the viewport. Without a frame both have the same origin,
        // so the overlay covers 10 to 29 in each direction.
        QImage screen = view.grab().toImage();
        QCOMPARE(QColor(screen.pixel(15, 15)), QColor(Qt::red));
        QCOMPARE(QColor(screen.pixel(5, 5)), QColor(Qt::white));
    }

    void showsZoomedPicture()
    {
        PlainView view;
        view.resize(40, 40);
        view.show();
        view.setBackground(Qt::blue);
        QImage picture = filled({10, 10}, Qt::white);
        picture.setPixel(1, 1, qRgb(255, 0, 0));
        view.setPicture(picture);
        view.setZoom(200);
        const QImage screen = shown(view);
        // At 200 % picture pixel (1, 1) covers screen pixels 2 and 3 in both directions, and 4
        // already belongs to the next one. The 10 x 10 picture ends before 20.
        QCOMPARE(screen.pixel(2, 2), qRgb(255, 0, 0));
        QCOMPARE(screen.pixel(3, 3), qRgb(255, 0, 0));
        QCOMPARE(screen.pixel(4, 4), qRgb(255, 255, 255));
        QCOMPARE(screen.pixel(25, 25), qRgb(0, 0, 255)); // background beyond the picture

        view.setBSplineDisplay(true);
        const QImage smooth = shown(view);
        QCOMPARE(smooth.pixel(25, 25), qRgb(0, 0, 255));
        // Smoothing may change the colours, so the test asks only that the picture is drawn here
        // and that the background beyond it stays.
        QVERIFY(smooth.pixel(10, 10) != qRgb(0, 0, 255));
    }

    void resizesThePicture()
    {
        PictureView view;
        view.setPicture(gradient({300, 200}));
        view.setPictureSize(QSize(228, 314));
        QCOMPARE(view.picture().size(), QSize(228, 314));
        // The picture is cut or extended from its top-left corner, not scaled: the pixel keeps its
        // place, although the width falls from 300 to 228.
        QCOMPARE(view.picture().pixel(100, 100), gradient({300, 200}).pixel(100, 100));
        // Row 250 lies below the old height of 200, and the added area is white.
        QCOMPARE(view.picture().pixel(100, 250), qRgb(255, 255, 255));
    }

    void showsAndClearsSelection()
    {
        PlainView view;
        view.resize(20, 20);
        view.show();
        view.setPicture(filled({20, 20}, Qt::white));
        // White marks the selected pixels, here columns and rows 5 to 9.
        QImage mask(20, 20, QImage::Format_Grayscale8);
        mask.fill(0);
        for (int y = 5; y < 10; ++y)
            for (int x = 5; x < 10; ++x)
                mask.setPixel(x, y, qRgb(255, 255, 255));
        view.setSelection(mask);
        QVERIFY(view.hasSelection());
        const QImage before = shown(view);
        // The outline changes with its phase and may leave one edge pixel white at the moment, so
        // either of two neighbours will do.
        QVERIFY(before.pixel(5, 7) != qRgb(255, 255, 255) ||
                before.pixel(5, 8) != qRgb(255, 255, 255));
        QCOMPARE(before.pixel(7, 7), qRgb(255, 255, 255)); // the inside is not covered
        const int phase = view.selectionOutlinePhase();
        view.advanceSelectionOutline();
        QVERIFY(view.selectionOutlinePhase() != phase);
        QVERIFY(shown(view) != before); // the outline moves
        view.clearSelection();
        QVERIFY(!view.hasSelection());
        // Comparing the whole grab shows that no part of the outline is left behind.
        QCOMPARE(shown(view), filled({20, 20}, Qt::white));
    }
};

QTEST_MAIN(TestPictureView)
#include "tst_pictureview.moc"
