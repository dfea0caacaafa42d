// The Make-up page as the user drives it: Qt's own mouse and key events on the widgets the
// user touches, and pictures grabbed from the face view where what matters is what shows.
#include "ColorValue.h"
#include "FaceFile.h"
#include "HsvColorBox.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormOpenFace.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "UserInput.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cstring>

namespace {

QByteArray withRecord(const TRegionRecord& record, const QByteArray& picture)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record) + picture;
}

TRegionRecord recordOf(const QString& path)
{
    TRegionRecord record{};
    QByteArray picture;
    ReadFaceFile(path, record, picture);
    return record;
}

QList<QPoint> pointsOf(const TRegionPolygon& polygon)
{
    QList<QPoint> points;
    for (int i = 0; i < polygon.usableCount(); ++i)
        points << QPoint(polygon.Points[i].X, polygon.Points[i].Y);
    return points;
}

// Up to twelve corners along a stored outline, starting at its first point, none of them close
// enough to the first to close the outline early at 300 %.
QList<QPoint> cornersAlong(const TRegionPolygon& polygon)
{
    const QList<QPoint> all = pointsOf(polygon);
    QList<QPoint> corners{all.first()};
    const int step = std::max<int>(1, static_cast<int>(all.size()) / 12);
    for (qsizetype i = step; i < all.size(); i += step) {
        const QPoint p = all[i];
        if ((p - all.first()).manhattanLength() > 4 && (p - corners.last()).manhattanLength() > 1)
            corners << p;
    }
    return corners;
}

// The installation: the two model faces the build made, and a face of the user's with the
// same picture as Vessa whose regions were never outlined.
void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    for (const char* face : {"Vessa.eff", "Grace.eff"})
        QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/") + face,
                           QStringLiteral("Faces/") + face));
    TRegionRecord record{};
    QByteArray picture;
    QVERIFY(ReadFaceFile(t.path("Faces/Vessa.eff"), record, picture));
    QVERIFY(t.writeFile("Faces/Mine.mff", withRecord(TRegionRecord{}, picture)));
}

void clickTab(TFormMain& form, QWidget* page)
{
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(form.PageControl1->indexOf(page)).center());
    QCOMPARE(form.PageControl1->currentWidget(), page);
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QAbstractButton* toolButton(TFormMain& form, QAction* action)
{
    return qobject_cast<QAbstractButton*>(form.ToolBar1->widgetForAction(action));
}

// Where a picture point shows in the face view now.
QPoint viewPointOf(const TMakeup* view, QPoint picture)
{
    return picture * view->ZoomFactor - QPoint(view->offsetX(), view->offsetY());
}

// Scrolls the face view with the mouse wheel until the picture point shows well inside it.
void scrollToShow(TMakeup* view, QPoint picture)
{
    QWidget* viewport = view->viewport();
    // The scroll bars come and go with the zoom; the viewport's size is settled first.
    QCoreApplication::processEvents();
    const QRect inner = viewport->rect().adjusted(12, 12, -12, -12);
    for (int step = 0; step < 40 && !inner.contains(viewPointOf(view, picture)); ++step) {
        const QPoint at = viewPointOf(view, picture);
        QPoint delta;
        if (at.y() < inner.top())
            delta.setY(120);
        else if (at.y() > inner.bottom())
            delta.setY(-120);
        else if (at.x() < inner.left())
            delta.setX(120);
        else
            delta.setX(-120);
        const QPointF centre = viewport->rect().center();
        QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
}

bool invertedAlong(const QImage& shown, const QImage& under, QPoint from, QPoint to)
{
    // Three places in the middle third of the band, away from the points at its ends; the
    // line's own pixel lies within one pixel of each.
    for (int k = 1; k <= 3; ++k) {
        const QPoint p = from + (to - from) * (k + 2) / 9;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                found = shown.rect().contains(q) &&
                        (shown.pixel(q) & 0xffffff) == (~under.pixel(q) & 0xffffff);
            }
        if (!found)
            return false;
    }
    return true;
}

// Draws an outline through the corners (picture points) with the mouse, the way the help says:
// a click on each corner, a click on the first to close. Between clicks the rubber band must
// show in the view.
void traceOutline(TMakeup* view, const QList<QPoint>& corners)
{
    QWidget* viewport = view->viewport();
    for (qsizetype i = 0; i <= corners.size(); ++i) {
        const QPoint corner = corners[i % corners.size()];
        scrollToShow(view, corner);
        const QPoint at = viewPointOf(view, corner);
        if (i > 0) {
            const QPoint from = viewPointOf(view, corners[i - 1]);
            const QImage before = viewport->grab().toImage();
            QTest::mouseMove(viewport, at);
            // The first two bands of an outline: later ones may run over sides already drawn.
            if (i <= 2 && viewport->rect().contains(from) && (at - from).manhattanLength() > 12)
                QVERIFY2(invertedAlong(viewport->grab().toImage(), before, from, at),
                         qPrintable(
                             QString("no rubber band between clicks %1 and %2").arg(i).arg(i + 1)));
        }
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    }
    QCOMPARE(view->OutlineState, osIdle);
}

int pixelsChanged(const QImage& a, const QImage& b, const QPolygon& inside)
{
    int changed = 0;
    const QRect box = inside.boundingRect() & a.rect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            changed += inside.containsPoint(QPoint(x, y), Qt::OddEvenFill) &&
                       a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

} // namespace

class TestMakeupPage : public QObject
{
    Q_OBJECT

private slots:
    // Outline, colour, undo, leave, close and come back: the regions are in the face file.
    void journeyOnOwnFace()
    {
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        const TRegionRecord model = recordOf(t.path("Faces/Vessa.eff"));
        const QByteArray picture = bytesOf(t.path("Faces/Mine.mff")).mid(kRegionRecordSize);
        TRegionRecord drawn{};
        {
            TFormMain form(t);
            showActive(form);
            clickTab(form, form.TabSheetMakeup);
            click(form.MakeupPage1->bOutline);
            QCOMPARE(form.Makeup1->ZoomFactor, 3);
            for (int r = 0; r < 3; ++r) {
                const QList<QPoint> corners = cornersAlong(model.Regions[r]);
                traceOutline(form.Makeup1, corners);
                QCOMPARE(pointsOf(form.Makeup1->Regions.Regions[r]), corners);
            }
            drawn = form.Makeup1->Regions;
            const QImage clean = form.Makeup1->undoCopy();

            click(form.MakeupPage1->bEyes); // leaves outline mode: the regions are written
            QCOMPARE(form.Makeup1->ZoomFactor, 1);
            QTest::mouseClick(form.MakeupPage1->HSVBoxMakeup, Qt::LeftButton, {},
                              form.MakeupPage1->HSVBoxMakeup->squareRect().center() +
                                  QPoint(20, -20));
            const QImage eyes = form.Makeup1->picture();
            QVERIFY(pixelsChanged(eyes, clean, TMakeup::polygonOf(drawn.Regions[0])) > 20);
            QVERIFY(pixelsChanged(eyes, clean, TMakeup::polygonOf(drawn.Regions[1])) > 20);
            QCOMPARE(pixelsChanged(eyes, clean, TMakeup::polygonOf(drawn.Regions[2])), 0);

            click(form.MakeupPage1->bLipstick);
            QTest::mouseClick(form.MakeupPage1->HSVBoxMakeup, Qt::LeftButton, {},
                              form.MakeupPage1->HSVBoxMakeup->squareRect().topRight() +
                                  QPoint(-3, 3));
            QVERIFY(pixelsChanged(form.Makeup1->picture(), eyes,
                                  TMakeup::polygonOf(drawn.Regions[2])) > 20);
            click(form.MakeupPage1->bUndoMakeup);
            QCOMPARE(form.Makeup1->picture(), eyes);
            QVERIFY(t.dialogs.calls.isEmpty());
            form.close();
        }
        const QByteArray after = bytesOf(t.path("Faces/Mine.mff"));
        QCOMPARE(after.mid(kRegionRecordSize), picture);
        TFormMain again(t);
        showActive(again);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(pointsOf(again.Makeup1->Regions.Regions[r]), pointsOf(drawn.Regions[r]));
    }

    // The help says: lips last, starting at a corner of the mouth. On both model faces that
    // outline is the lips' (region 3), and the model face file stays as it was.
    void lipsOutlineOnModelFaces_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("Vessa") << "Vessa.eff";
        QTest::newRow("Grace") << "Grace.eff";
    }
    void lipsOutlineOnModelFaces()
    {
        QFETCH(QString, face);
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/" + face));
        const QByteArray before = bytesOf(t.path("Faces/" + face));
        const TRegionRecord stored = recordOf(t.path("Faces/" + face));
        TFormMain form(t);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bOutline);
        const QList<QPoint> lips = cornersAlong(stored.Regions[2]);
        traceOutline(form.Makeup1, lips);
        QCOMPARE(pointsOf(form.Makeup1->Regions.Regions[2]), lips);
        QVERIFY(std::memcmp(&form.Makeup1->Regions.Regions[0], &stored.Regions[0],
                            2 * sizeof(TRegionPolygon)) == 0); // the eyes are untouched
        click(form.MakeupPage1->bOutline);
        form.close();
        QCOMPARE(bytesOf(t.path("Faces/" + face)), before);
    }

    // Outlines committed on the user's face reach its file whenever the face is left.
    void pendingRegionsWrittenWhenFaceIsLeft_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::newRow("closing the window") << "close";
        QTest::newRow("reload face") << "reload";
        QTest::newRow("face expert") << "expert";
        QTest::newRow("open graphic file") << "graphic";
    }
    void pendingRegionsWrittenWhenFaceIsLeft()
    {
        QFETCH(QString, leaving);
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        TFormMain form(t);
        TFormFaceExpert expert(t, &form);
        TMainForms forms;
        forms.FormFaceExpert = &expert;
        form.setForms(forms);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bOutline);
        const QList<QPoint> eye{{70, 110}, {100, 108}, {96, 126}};
        traceOutline(form.Makeup1, eye);
        QVERIFY(!form.Makeup1->RegionsSaved);

        QList<QPoint> inFileWhenExpertOpened;
        t.modal.enqueue([&](QDialog*) {
            inFileWhenExpertOpened = pointsOf(recordOf(t.path("Faces/Mine.mff")).Regions[0]);
            return int(QDialog::Rejected);
        });
        if (leaving == "close") {
            form.close();
        } else if (leaving == "reload") {
            click(form.MakeupPage1->SpeedButton1);
            QCOMPARE(pointsOf(form.Makeup1->Regions.Regions[0]), eye); // read back
        } else if (leaving == "expert") {
            click(toolButton(form, form.tbFaceExpert));
            QCOMPARE(inFileWhenExpertOpened, eye);
        } else {
            t.dialogs.fileNames << QStringLiteral(LUMISAGE_FIXTURES "/gradient.jpg");
            keyClick(Qt::Key_G, Qt::ControlModifier);
            QCOMPARE(t.modal.shown.size(), 1);
            QCOMPARE(inFileWhenExpertOpened, eye);
        }
        QCOMPARE(pointsOf(recordOf(t.path("Faces/Mine.mff")).Regions[0]), eye);
        QCOMPARE(t.dialogs.count(DialogCall::Error), 0);
    }

    // No flow writes a model face: not under another letter case, not after an open failed.
    void modelFacesAreNeverWritten_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("opened"); // a face the open dialog hands back, or none
        QTest::newRow("Vessa.eff") << "Vessa.eff"
                                   << "";
        QTest::newRow("a copy in capitals") << "UPPER.EFF"
                                            << "";
        QTest::newRow("a copy in mixed case") << "Mixed.Eff"
                                              << "";
        QTest::newRow("after a face that is no picture") << "Vessa.eff"
                                                         << "Broken.mff";
    }
    void modelFacesAreNeverWritten()
    {
        QFETCH(QString, face);
        QFETCH(QString, opened);
        TestContext t;
        install(t);
        if (face != "Vessa.eff")
            QVERIFY(t.copyFile(t.path("Faces/Vessa.eff"), "Faces/" + face));
        QVERIFY(t.writeFile("Faces/Broken.mff", QByteArray(5000, 'x')));
        const QByteArray before = bytesOf(t.path("Faces/" + face));
        const QByteArray broken = bytesOf(t.path("Faces/Broken.mff"));
        t.settings().setValue("FaceFile", t.path("Faces/" + face));
        TFormMain form(t);
        TFormOpenFace openFace(t, &form);
        TMainForms forms;
        forms.FormOpenFace = &openFace;
        form.setForms(forms);
        showActive(form);
        if (!opened.isEmpty()) {
            t.modal.enqueue([&](QDialog*) {
                openFace.FaceFileName = t.path("Faces/" + opened);
                return int(QDialog::Accepted);
            });
            keyClick(Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(t.dialogs.texts(), QStringList{"There is not a saved face!"});
            // The window still names the face it shows.
            QCOMPARE(form.FaceFileName, t.path("Faces/" + face));
            QCOMPARE(form.windowTitle(), "Lumisage - " + face);
        }
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bOutline);
        traceOutline(form.Makeup1, {{70, 110}, {100, 108}, {96, 126}});
        click(form.MakeupPage1->bOutline);
        clickTab(form, form.TabSheetHairstyles);
        form.close();
        QCOMPARE(bytesOf(t.path("Faces/" + face)), before);
        QCOMPARE(bytesOf(t.path("Faces/Broken.mff")), broken);
        // Closing stores the face on view, never the one that failed.
        QCOMPARE(t.settings().value("FaceFile").toString(), t.path("Faces/" + face));
    }

    // A stored face that exists but cannot be read: the default face instead, the reason once.
    void unreadableStoredFaceFallsBackToDefault()
    {
        TestContext t;
        install(t);
        QVERIFY(t.writeFile("Faces/Broken.mff", QByteArray(5000, 'x')));
        t.settings().setValue("FaceFile", t.path("Faces/Broken.mff"));
        {
            TFormMain form(t);
            showActive(form);
            QCOMPARE(form.windowTitle(), QString("Lumisage - Vessa.eff"));
            QCOMPARE(t.dialogs.calls.size(), 1);
            QCOMPARE(int(t.dialogs.calls.first().kind), int(DialogCall::Error));
            QVERIFY(t.dialogs.calls.first().text.contains("Broken.mff"));
            form.close();
        }
        QCOMPARE(t.settings().value("FaceFile").toString(), t.path("Faces/Vessa.eff"));
        t.dialogs.clear();
        TFormMain again(t);
        showActive(again);
        QVERIFY(t.dialogs.calls.isEmpty());
    }

    // A face deleted while its outlines wait is not made again as a file without a picture.
    void deletedFaceIsNotRecreated()
    {
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        TFormMain form(t);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bOutline);
        traceOutline(form.Makeup1, {{70, 110}, {100, 108}, {96, 126}});
        QVERIFY(QFile::remove(t.path("Faces/Mine.mff")));
        click(form.MakeupPage1->bOutline);
        QVERIFY(!QFile::exists(t.path("Faces/Mine.mff")));
        QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
        QVERIFY(t.dialogs.calls.first().text.contains("Mine.mff"));
        QVERIFY(!form.Makeup1->RegionsSaved);
    }

    // Outlines are drawn in outline mode only; leaving it drops an unfinished one.
    void outlinesOnlyInOutlineMode_data()
    {
        QTest::addColumn<bool>("bySwitchingTabs");
        QTest::newRow("outline button raised") << false;
        QTest::newRow("tab switched") << true;
    }
    void outlinesOnlyInOutlineMode()
    {
        QFETCH(bool, bySwitchingTabs);
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        const QByteArray before = bytesOf(t.path("Faces/Mine.mff"));
        TFormMain form(t);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bOutline);
        QWidget* viewport = form.Makeup1->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60, 60));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120, 60));
        if (bySwitchingTabs) {
            clickTab(form, form.TabSheetHairstyles);
            clickTab(form, form.TabSheetMakeup);
        } else {
            click(form.MakeupPage1->bOutline);
        }
        QCOMPARE(form.Makeup1->Outline.Count, 0);
        QCOMPARE(form.Makeup1->ZoomFactor, 1);
        const QImage shown = form.Makeup1->picture();
        // Two slow clicks on one spot, as anyone might make on the face.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60, 60), 600);
        QTest::mouseMove(viewport, QPoint(100, 100));
        QCOMPARE(form.Makeup1->Outline.Count, 0);
        QVERIFY(form.Makeup1->RegionsSaved);
        QCOMPARE(form.Makeup1->picture(), shown);
        QCOMPARE(viewport->grab().toImage().convertToFormat(QImage::Format_RGB32), shown);
        clickTab(form, form.TabSheetHairstyles);
        QCOMPARE(bytesOf(t.path("Faces/Mine.mff")), before);
    }

    // The mirror is refused, and the user told, when the half has more than 51 points.
    void refusedMirrorIsSaid()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bOutline);
        form.Makeup1->setOffsetX(0);
        form.Makeup1->setOffsetY(0);
        QWidget* viewport = form.Makeup1->viewport();
        for (int i = 0; i < 52; ++i)
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60 + (i % 2) * 30, 10 + 5 * i));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, QPoint(60, 100));
        QCOMPARE(t.dialogs.texts().size(), 1);
        QVERIFY(t.dialogs.texts().first().contains("52"));
        QCOMPARE(form.Makeup1->Outline.Count, 52);
    }

    // A face picture of any size is shown whole in the face box, where the box always is.
    void facesOfAnySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("600 x 800") << QSize(600, 800);
    }
    void facesOfAnySize()
    {
        QFETCH(QSize, size);
        TestContext t;
        install(t);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(180, 140, 120));
        QVERIFY(t.writeFile("Faces/Odd.mff", withRecord(TRegionRecord{}, pngBytes(picture))));
        QRect usual;
        {
            TFormMain form(t);
            showActive(form);
            usual = form.Makeup1->geometry();
        }
        t.settings().setValue("FaceFile", t.path("Faces/Odd.mff"));
        TFormMain form(t);
        showActive(form);
        QCOMPARE(form.Makeup1->picture().size(), size);
        QCOMPARE(form.Makeup1->geometry(), usual);
        QVERIFY(form.Makeup1->geometry().contains(form.edFrame->geometry()));
        // Every part of a larger picture can be scrolled into view.
        const QSize view = form.Makeup1->viewport()->size();
        QCOMPARE(form.Makeup1->horizontalScrollBar()->maximum(),
                 std::max(0, size.width() - view.width()));
        QCOMPARE(form.Makeup1->verticalScrollBar()->maximum(),
                 std::max(0, size.height() - view.height()));
    }

    // Closing the window writes what waits, stores the face and says the program may end.
    void closingEndsTheProgram()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        bool closed = false;
        connect(&form, &TFormMain::closed, this, [&] { closed = true; });
        form.close();
        QVERIFY(closed);
    }

    // Compare held with Space in the middle of a pencil stroke ends the stroke: the mouse
    // dragged on meanwhile paints nothing, seen or unseen, and neither does a new press.
    void compareEndsAStroke()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bPencil);
        HsvColorBox* box = form.MakeupPage1->HSVBoxMakeup;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->squareRect().right() - 2, 4));
        QWidget* viewport = form.Makeup1->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(40, 40));
        const QImage before = form.Makeup1->picture().copy();
        QTest::mouseMove(viewport, QPoint(70, 50));
        QVERIFY(form.Makeup1->picture() != before);
        const QImage stroke = form.Makeup1->picture().copy();

        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyPress(keys, Qt::Key_Space);
        QVERIFY(form.Comparing());
        for (const QPoint at : {QPoint(100, 80), QPoint(130, 120), QPoint(150, 160)}) {
            QTest::mouseMove(viewport, at);
            QCOMPARE(viewport->grab().toImage().convertToFormat(QImage::Format_RGB32),
                     form.Makeup1->loadedPicture().copy(viewport->rect()));
        }
        QCOMPARE(form.Makeup1->picture(), stroke);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 160));
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(60, 200));
        QTest::mouseMove(viewport, QPoint(120, 220));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(120, 220));
        QCOMPARE(form.Makeup1->picture(), stroke);
        QTest::keyRelease(keys, Qt::Key_Space);
        QVERIFY(!form.Comparing());
        QCOMPARE(form.Makeup1->picture(), stroke);
        // The pencil works on once the face shows again.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(60, 200));
        QTest::mouseMove(viewport, QPoint(120, 220));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(120, 220));
        QVERIFY(form.Makeup1->picture() != stroke);
    }

    // A colour picked with the keyboard alone: Tab to the colour box, then the arrow keys.
    void keyboardPicksAMakeupColour()
    {
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Vessa.eff"));
        TFormMain form(t);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bLipstick);
        HsvColorBox* box = form.MakeupPage1->HSVBoxMakeup;
        for (int i = 0; i < 40 && QApplication::focusWidget() != box; ++i)
            keyClick(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        const QImage face = form.Makeup1->picture().copy();
        const QColor colour = form.MakeupPage1->panelColor();
        keyClick(Qt::Key_PageDown);
        keyClick(Qt::Key_Right);
        QVERIFY(form.MakeupPage1->panelColor() != colour);
        QCOMPARE(form.MakeupPage1->panelColor().rgb(), box->color().rgb());
        QVERIFY(form.Makeup1->picture() != face);
        QVERIFY(t.dialogs.calls.isEmpty());
    }

    // A dialog that blocks the window ends a stroke whose release it swallows.
    void dialogEndsAHeldStroke()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        clickTab(form, form.TabSheetMakeup);
        click(form.MakeupPage1->bPencil);
        QWidget* viewport = form.Makeup1->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(form.Makeup1->Pressed);
        QDialog dialog(&form);
        blockBriefly(dialog);
        QVERIFY(!form.Makeup1->Pressed);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(40, 40));
    }
};

QTEST_MAIN(TestMakeupPage)
#include "tst_makeuppage.moc"
