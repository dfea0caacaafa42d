/*
 * Checks a scrolling grid of file thumbnails: layout, decoding on demand, drawing, keyboard and
 * mouse selection, and removal. Before the tests run, forty JPEG files of one plain colour each
 * are written to a temporary folder, so the colour in a cell tells which file it shows. Thumbnails
 * are decoded only for cells that are drawn, so tests that look at pictures add files, show the
 * view and call waitForThumbnails() before they grab the viewport. Selection is checked in two
 * ways: by the index and by how many imageSelected signals were sent.
 */
#include "ThumbnailView.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor kBackground(200, 200, 200);
const QColor kSelection(219, 175, 0);

// Colours of the test pictures, one per file, far from the background and the mark.
QColor pictureColour(int i)
{
    // For example, file 4 has hue 148 and value 172, and file 10 has hue 370 % 360 = 10 and value
    // 150. Full saturation sets every colour well apart from the grey background.
    return QColor::fromHsv((i * 37) % 360, 255, 120 + (i * 13) % 100);
}

// A view shaped like the catalogue: three columns of 48 x 66 cells with 3-pixel gaps.
struct Catalogue : ThumbnailView
{
    Catalogue()
    {
        setBorder(false);
        setGridWidth(3);
        setThumbWidth(48);
        setThumbHeight(66);
        setHorizBorder(3);
        setVertBorder(3);
        setBackground(kBackground);
        setSelectionColor(kSelection);
        // Two pixels with the keyboard focus, one without.
        setSelectionWidth(2, 1);
        // The columns need 3 + 3 * 51 = 156 pixels, which leaves an empty strip on the right. The
        // fifth row would start at 3 + 4 * 69 = 279, just below the view, so exactly four rows
        // show.
        resize(186, 279);
    }
};

QRgb at(ThumbnailView& view, QPoint p)
{
    return view.viewport()->grab().toImage().pixel(p);
}

// The default tolerance allows for JPEG losses. Background and selection mark are painted plain,
// so they are checked with 0.
bool near(QRgb a, QColor b, int tolerance = 12)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

class TestThumbnailView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths in the order of their colour number; the files live as long as m_dir, which removes
    // them when the test object goes.
    QStringList m_files;

    QStringList files(int n) const { return m_files.mid(0, n); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (int i = 0; i < 40; ++i) {
            // The sides have nearly the ratio of the 48 x 66 cell (157 * 48 / 114 = 66.1), so a
            // thumbnail fills its cell up to the edge. The selection test needs that.
            QImage image(114, 157, QImage::Format_RGB32);
            image.fill(pictureColour(i));
            const QString path = m_dir.filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QChar('0')));
            QVERIFY(image.save(path, "JPEG", 95));
            m_files.append(path);
        }
    }

    void placesCataloguePicturesInTheirCells()
    {
        Catalogue view;
        view.addFiles(files(7));
        view.show();
        view.waitForThumbnails();
        QCOMPARE(view.cellRect(0), QRect(3, 3, 48, 66));
        // Item 4 is in column 1 of row 1: x = 3 + 51 = 54 and y = 3 + 69 = 72.
        QCOMPARE(view.cellRect(4), QRect(54, 72, 48, 66));
        // Seven items make three rows, 210 pixels in all, so there is nothing to scroll.
        QVERIFY(view.verticalScrollBar()->maximum() == 0);
        const QImage screen = view.viewport()->grab().toImage();
        for (int i = 0; i < 7; ++i)
            QVERIFY2(near(screen.pixel(view.cellRect(i).center()), pictureColour(i)),
                     qPrintable(QString::number(i)));
        QVERIFY(near(screen.pixel(52, 20), kBackground, 0));  // gap between columns
        QVERIFY(near(screen.pixel(160, 20), kBackground, 0)); // right of the grid
        QCOMPARE(view.filePath(4), m_files.at(4));
        // An index past the end gives a null string; removesItems() relies on the same answer for
        // -1.
        QCOMPARE(view.filePath(7), QString());
    }

    void fitsAndCentresPictures()
    {
        QTemporaryDir dir;
        QImage wide(100, 50, QImage::Format_RGB32);
        wide.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(wide.save(path));
        Catalogue view;
        view.setBottomGap(6);
        view.addFile(path);
        view.show();
        view.waitForThumbnails();
        // 100 x 50 into the 48 x 60 picture box above the bottom gap: 48 x 24 from y 18.
        QCOMPARE(view.thumbnail(0).deviceIndependentSize(), QSizeF(48, 24));
        const QRect cell = view.cellRect(0);
        // The picture takes rows 18 to 41 of the cell. The probes hit its first and last row, and
        // those at 16 and 43 leave one row between themselves and the edge.
        QVERIFY(near(at(view, cell.topLeft() + QPoint(24, 18)), Qt::red));
        QVERIFY(near(at(view, cell.topLeft() + QPoint(24, 41)), Qt::red));
        QVERIFY(near(at(view, cell.topLeft() + QPoint(24, 16)), kBackground, 0));
        QVERIFY(near(at(view, cell.topLeft() + QPoint(24, 43)), kBackground, 0));
    }

    void decodesOnlyWhatIsDrawn()
    {
        Catalogue view;
        view.addFiles(files(40));
        QCOMPARE(view.count(), 40);
        // Adding files alone decodes nothing while the view is not on the screen.
        QCOMPARE(view.decodesStarted(), 0);
        view.show();
        view.waitForThumbnails();
        // Four rows of three are on screen.
        QVERIFY(view.decodesStarted() >= 12);
        // One further row of three is allowed beyond the twelve visible items, but not the whole
        // list.
        QVERIFY(view.decodesStarted() <= 15);
        QVERIFY(!view.thumbnail(0).isNull());
        QVERIFY(view.thumbnail(39).isNull());
        const int before = view.decodesStarted();
        view.ensureVisible(39);
        view.waitForThumbnails();
        QVERIFY(!view.thumbnail(39).isNull());
        QVERIFY(view.decodesStarted() > before);
        // Scrolling back finds the cached thumbnails.
        const int scrolled = view.decodesStarted();
        view.ensureVisible(0);
        view.waitForThumbnails();
        // The count stays the same only if the thumbnails that scrolled out of sight were kept.
        QCOMPARE(view.decodesStarted(), scrolled);
    }

    void showsUnreadableFilesAsEmptyCells()
    {
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8 this is no picture");
        file.close();
        Catalogue view;
        QList<int> drawn;
        // The hook paints a small black square in the corner and leaves the centre free, so the
        // same grab can tell the hook's drawing from the picture's.
        view.setDrawHook([&](QPainter& painter, int index, const QRect& cell) {
            drawn.append(index);
            painter.fillRect(QRect(cell.topLeft(), QSize(2, 2)), Qt::black);
        });
        view.addFiles({broken, dir.filePath(QStringLiteral("missing.jpg")), m_files.at(0)});
        view.show();
        view.waitForThumbnails();
        // Bad content and a missing file end the same way, and neither keeps the good file behind
        // them from being shown.
        QVERIFY(view.thumbnailFailed(0));
        QVERIFY(view.thumbnailFailed(1));
        QVERIFY(!view.thumbnailFailed(2));
        const QImage screen = view.viewport()->grab().toImage();
        QVERIFY(near(screen.pixel(view.cellRect(0).center()), kBackground, 0));
        QVERIFY(near(screen.pixel(view.cellRect(1).center()), kBackground, 0));
        // The hook still runs for them, after the picture.
        QVERIFY(drawn.contains(0) && drawn.contains(1) && drawn.contains(2));
        // This cell's picture reaches its corner, so exact black here means that the hook painted
        // over it.
        QVERIFY(near(screen.pixel(view.cellRect(2).topLeft()), Qt::black, 0));
        QVERIFY(near(screen.pixel(view.cellRect(2).center()), pictureColour(0)));
    }

    void drawsTheSelectionMarkOutsideTheCell()
    {
        Catalogue view;
        view.addFiles(files(6));
        view.show();
        view.waitForThumbnails();
        view.setSelectedIndex(4);
        const QRect cell = view.cellRect(4);
        // Showing the window may have given the view the focus, which would widen the mark.
        view.clearFocus();
        QVERIFY(!view.hasFocus());
        QImage screen = view.viewport()->grab().toImage();
        QVERIFY(near(screen.pixel(cell.left() - 1, cell.center().y()), kSelection, 0));
        QVERIFY(near(screen.pixel(cell.left() - 2, cell.center().y()), kBackground, 0));
        QVERIFY(near(screen.pixel(cell.left(), cell.center().y()), pictureColour(4)));
        // With the focus the mark is two pixels wide.
        view.activateWindow();
        view.setFocus();
        // A widget has the focus only while its window is active, and activation comes from the
        // window system some time after the request.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(view.hasFocus());
        screen = view.viewport()->grab().toImage();
        QVERIFY(near(screen.pixel(cell.left() - 2, cell.center().y()), kSelection, 0));
        // This probe lies diagonally off the corner, so the mark has to be a closed frame and not
        // four separate bars.
        QVERIFY(near(screen.pixel(cell.right() + 2, cell.top() - 2), kSelection, 0));
        // The gap is three pixels wide, so even the wide mark stays one pixel clear of the next
        // column.
        QVERIFY(near(screen.pixel(cell.right() + 3, cell.center().y()), kBackground, 0));
        // Other cells carry no mark.
        const QRect other = view.cellRect(3);
        QVERIFY(near(screen.pixel(other.left() - 1, other.center().y()), kBackground, 0));
    }

    void navigatesWithKeys_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // The 279-pixel view shows four rows: a page is twelve items.
        QTest::newRow("right") << 20 << 4 << int(Qt::Key_Right) << 5;
        QTest::newRow("left") << 20 << 4 << int(Qt::Key_Left) << 3;
        QTest::newRow("down") << 20 << 4 << int(Qt::Key_Down) << 7;
        QTest::newRow("up") << 20 << 4 << int(Qt::Key_Up) << 1;
        // A step of three from 18 would lead to 21; the arrow keys stop at the last item instead.
        QTest::newRow("down stops at the last") << 20 << 18 << int(Qt::Key_Down) << 19;
        QTest::newRow("up stops at the first") << 20 << 1 << int(Qt::Key_Up) << 0;
        QTest::newRow("right at the end stays") << 20 << 19 << int(Qt::Key_Right) << 19;
        QTest::newRow("left at the start stays") << 20 << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("home") << 20 << 13 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 20 << 2 << int(Qt::Key_End) << 19;
        QTest::newRow("page down") << 20 << 5 << int(Qt::Key_PageDown) << 17;
        // Paging differs from the arrow keys: 8 + 12 = 20 lies outside 0 to 19, so the selection
        // does not move at all. From 11 upwards it is the same, as 11 - 12 is negative.
        QTest::newRow("page down past the end stays") << 20 << 8 << int(Qt::Key_PageDown) << 8;
        QTest::newRow("page up") << 20 << 14 << int(Qt::Key_PageUp) << 2;
        QTest::newRow("page up past the start stays") << 20 << 11 << int(Qt::Key_PageUp) << 11;
        // With no selection, the first key press selects item 0 instead of counting on from -1.
        QTest::newRow("nothing selected") << 20 << -1 << int(Qt::Key_Down) << 0;
    }
    void navigatesWithKeys()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        Catalogue view;
        view.addFiles(files(count));
        view.show();
        view.setSelectedIndex(start);
        // The spy is made after the start selection, so it counts only what the key causes.
        QSignalSpy spy(&view, &ThumbnailView::imageSelected);
        QTest::keyClick(&view, Qt::Key(key));
        QCOMPARE(view.selectedIndex(), expected);
        // Every key raises the event, also when the selection stayed.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), expected);
        // The selection is scrolled into view.
        QVERIFY(view.viewport()->rect().contains(view.cellRect(expected)));
    }

    void ignoresKeysWithoutKeyNavigation()
    {
        Catalogue view;
        view.setKeyNavigation(false);
        view.addFiles(files(6));
        view.setSelectedIndex(1);
        QSignalSpy spy(&view, &ThumbnailView::imageSelected);
        // The event is built by hand so that its accepted flag can be read afterwards. It starts
        // out accepted, so a cleared flag shows that the view passed it on.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        QVERIFY(!key.isAccepted());
        QCOMPARE(view.selectedIndex(), 1);
        QCOMPARE(spy.count(), 0);
        // The Delete key is for the window's own handler, whatever the setting.
        view.setKeyNavigation(true);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&view, &del);
        QVERIFY(!del.isAccepted());
    }

    void removesItems_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("expectedFile"); // index in the original list, -1 for none
        // The index stays 1, but it now means the file that was third. The last column follows the
        // file, because the index alone would not show this.
        QTest::newRow("selected in the middle: the follower") << 3 << 1 << 1 << 1 << 2;
        QTest::newRow("selected last: the new last") << 3 << 2 << 2 << 1 << 1;
        // The selected file stays the same, so its index must drop by one.
        QTest::newRow("before the selection") << 3 << 2 << 0 << 1 << 2;
        QTest::newRow("after the selection") << 3 << 0 << 2 << 0 << 0;
        QTest::newRow("the only one") << 1 << 0 << 0 << -1 << -1;
        QTest::newRow("nothing selected") << 3 << -1 << 1 << -1 << -1;
        // A position that does not exist changes neither the list nor the selection.
        QTest::newRow("out of range") << 3 << 1 << 5 << 1 << 1;
    }
    void removesItems()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, removed);
        QFETCH(int, expected);
        QFETCH(int, expectedFile);
        Catalogue view;
        view.addFiles(files(count));
        view.setSelectedIndex(selected);
        QSignalSpy spy(&view, &ThumbnailView::imageSelected);
        view.removeAt(removed);
        QCOMPARE(view.count(), removed < count ? count - 1 : count);
        QCOMPARE(view.selectedIndex(), expected);
        QCOMPARE(view.filePath(view.selectedIndex()),
                 expectedFile < 0 ? QString() : m_files.at(expectedFile));
        // The removal sends no imageSelected even when the selection moves to another file, so the
        // caller has to read the new index itself.
        QCOMPARE(spy.count(), 0);
    }

    void selectsOnReleaseAndScrollsOnDrag()
    {
        Catalogue view;
        view.addFiles(files(30));
        view.show();
        QSignalSpy selected(&view, &ThumbnailView::imageSelected);
        QSignalSpy down(&view, &ThumbnailView::mouseDown);
        const QPoint cell4 = view.cellRect(4).center();
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cell4);
        QCOMPARE(view.selectedIndex(), -1); // not on the press
        QCOMPARE(down.count(), 1);
        // The fourth argument of mouseDown is the item under the pointer, reported although
        // nothing is selected yet.
        QCOMPARE(down.at(0).at(3).toInt(), 4);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cell4);
        QCOMPARE(view.selectedIndex(), 4);
        QCOMPARE(selected.count(), 1);

        // A drag moves the thumbnails with the pointer and selects nothing.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(60, 200));
        // The event names the left button as held down during the move, which is what makes it a
        // drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 120),
                         view.viewport()->mapToGlobal(QPointF(60, 120)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        // The pointer went up from 200 to 120, so the content follows it by 80 pixels.
        QCOMPARE(view.verticalScrollBar()->value(), 80);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(60, 120));
        QCOMPARE(view.selectedIndex(), 4);
        QCOMPARE(selected.count(), 1);

        // A click on a gap selects nothing.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(52, 10));
        QCOMPARE(view.selectedIndex(), 4);
    }

    void reportsRightButtonAndDoubleClick()
    {
        Catalogue view;
        view.addFiles(files(5));
        view.show();
        QSignalSpy down(&view, &ThumbnailView::mouseDown);
        QSignalSpy doubled(&view, &ThumbnailView::imageDoubleClicked);
        QSignalSpy selected(&view, &ThumbnailView::imageSelected);
        const QPoint cell1 = view.cellRect(1).center();
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, cell1);
        QCOMPARE(down.count(), 1);
        // The first argument is the button. A right click is reported like any press but leaves
        // the selection alone.
        QCOMPARE(down.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(view.selectedIndex(), -1);

        // The first click of a double click selects.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell1);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell1);
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(doubled.at(0).at(0).toInt(), 1);
        QCOMPARE(view.selectedIndex(), 1);
        // The double click adds no second imageSelected to that of the first click.
        QCOMPARE(selected.count(), 1);
    }

    void clearsEverything()
    {
        Catalogue view;
        view.addFiles(files(30));
        view.show();
        view.setSelectedIndex(25);
        // Item 25 is in row 8, which starts at y 555, so the view has to scroll and clear() has a
        // position to reset.
        view.ensureVisible(25);
        QVERIFY(view.verticalScrollBar()->value() > 0);
        view.clear();
        QCOMPARE(view.count(), 0);
        QCOMPARE(view.selectedIndex(), -1);
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
        // With an empty list there is no item 0, so the call must leave the selection at -1.
        view.setSelectedIndex(0);
        QCOMPARE(view.selectedIndex(), -1);
    }

    void rereadsAFileAddedAgain()
    {
        // The gallery writes 0001.jpg again after deleting everything: the strip must show the
        // new picture, not a cached old one.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("0001.jpg"));
        QImage image(40, 55, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, "JPEG", 95));
        Catalogue view;
        view.addFile(path);
        view.show();
        view.waitForThumbnails();
        QVERIFY(near(at(view, view.cellRect(0).center()), Qt::red));
        image.fill(Qt::blue);
        QVERIFY(image.save(path, "JPEG", 95));
        // A thumbnail kept under its path over clear() would be found again by addFile() and still
        // show red.
        view.clear();
        view.addFile(path);
        view.waitForThumbnails();
        QVERIFY(near(at(view, view.cellRect(0).center()), Qt::blue));
    }
};

QTEST_MAIN(TestThumbnailView)
#include "tst_thumbnailview.moc"
