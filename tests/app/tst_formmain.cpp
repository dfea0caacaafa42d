/*
 * Drives the program's main window with clicks, drags and keys and checks what comes of it: the
 * face picture, the title, the settings, the files on disk, and the messages, help and web
 * requests that TestContext records. The helpers at the top build a small face and an installation
 * folder out of it, then press buttons, pick colours and draw on the view. A test lays out its
 * files and settings first, since the window reads them as it starts, and only then creates and
 * shows the form. Tests of make-up next open the Make-up page, because its buttons can be clicked
 * only while they are visible. Expected pixels are worked out from the known face and from the
 * colour that the colour box reports.
 */
#include "ColorValue.h"
#include "FaceFile.h"
#include "HsvColorBox.h"
#include "InstallLayout.h"
#include "TFormAbout.h"
#include "TFormMain.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "UserInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace {

// A smooth gradient, so that neighbouring areas differ and a shifted or rescaled picture would
// show. Integer division gives pixel (70, 120) the value 120 + 17, 100 + 15, 90 + 15, that is
// (137, 115, 105). Over the whole picture red runs from 120 to 176, green from 100 to 139 and blue
// from 90 to 135.
QImage facePicture()
{
    QImage image(228, 314, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(120 + x / 4, 100 + y / 8, 90 + (x + y) / 12));
    return image;
}

// Three squares that the tests' sample points depend on: regions 0 and 1 take the eye colour and
// region 2 the lip colour. Pixel (70, 120) is the centre of region 0, (110, 235) the centre of
// region 2, (95, 235) lies on the left edge of region 2, and (20, 20) is outside them all. Moving
// a square means moving those points too.
TRegionRecord faceRegions()
{
    // The empty braces zero the whole record, so the regions not filled in below stay undefined.
    TRegionRecord record{};
    auto square = [](TRegionPolygon& p, int left, int top, int size) {
        p.Defined = 1;
        // Four corners clockwise from the top left; the first point is not repeated at the end.
        p.Count = 4;
        p.Points[0] = {left, top};
        p.Points[1] = {left + size, top};
        p.Points[2] = {left + size, top + size};
        p.Points[3] = {left, top + size};
    };
    square(record.Regions[0], 60, 110, 20);
    square(record.Regions[1], 140, 110, 20);
    square(record.Regions[2], 95, 220, 30);
    return record;
}

// A face file in the plain form: the raw region record, directly followed by the PNG bytes. The
// test of saved outlines relies on this layout when it compares the two parts separately.
QByteArray plainFace()
{
    const TRegionRecord record = faceRegions();
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record) +
           pngBytes(facePicture());
}

// An installation with the default model face and one face of the user's.
void install(TestContext& t)
{
    // Holds the same regions that plainFace() puts into the other file, so the two faces differ in
    // file format and not in content.
    const TRegionRecord record = faceRegions();
    // A QVERIFY that fails in a helper leaves only the helper; the failure is recorded, but the
    // calling test goes on to its next line.
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(WriteEnciphered(pngBytes(facePicture()), &record, t.path("Faces/Vessa.eff")));
    QVERIFY(t.writeFile("Faces/Mine.mff", plainFace()));
}

// What makes the folder a whole installation beside the faces of install(): both program files,
// the data folders and the list of installed files with their sizes.
void completeInstallation(TestContext& t)
{
    // Call install() first: the list below takes the size of Faces/Vessa.eff from the disk, and a
    // file that is not there would be listed with size 0.
    QVERIFY(t.writeFile("Lumisage", "program"));
    QVERIFY(t.writeFile("UninstallLumisage", "uninstaller"));
    for (const char* folder : {"Shapes", "Help", "Short", "Medium", "Long", "Char", "Male"})
        QVERIFY(t.makeDir(QString::fromLatin1(folder)));
    // After a comment line comes one line per file, the size before the name. "program" has 7
    // bytes, which gives "7 Lumisage", and "uninstaller" has 11, which gives "11
    // UninstallLumisage".
    QByteArray manifest = "# The files of this Lumisage installation\n";
    for (const char* file : {"Lumisage", "UninstallLumisage", "Faces/Vessa.eff"})
        manifest += QByteArray::number(QFileInfo(t.path(QString::fromLatin1(file))).size()) + ' ' +
                    file + '\n';
    QVERIFY(t.writeFile(InstallLayout::kManifestName, manifest));
}

// Draws an outline as the user does: clicks on the face view, the last one on the first point,
// which closes it.
void drawOutline(TMakeup* view)
{
    // The points are in the viewport's coordinates, so the zoom and scroll position decide which
    // part of the face they hit. The outline button has to be down beforehand.
    for (const QPoint at : {QPoint(30, 30), QPoint(60, 30), QPoint(60, 60), QPoint(30, 30)})
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The user's click on a tool button or on the tab of the Make-up page.
void click(QAbstractButton* button)
{
    // Checked first so that a button on a page not yet opened fails here, and not later as a click
    // without effect.
    QVERIFY(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Goes through the tab bar's own mouse handling instead of setting the current page. The window
// must already be shown, and the tests call this before any click() on a make-up button.
void openMakeupPage(TFormMain& form)
{
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(form.PageControl1->indexOf(form.TabSheetMakeup)).center());
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheetMakeup);
}

// A click in the make-up colour box's square at the fraction At of its width and height, as
// the user picks a colour; gives the colour picked.
QColor pickColour(TFormMain& form, QPointF at)
{
    // Fractions keep the tests free of the box's real size: in a square 200 pixels wide, 0.95
    // lands 190 pixels from its left edge. Since the colour is read back from the box after the
    // click, the expected tint follows whatever was really picked.
    HsvColorBox* box = form.MakeupPage1->HSVBoxMakeup;
    const QRect square = box->squareRect();
    QTest::mouseClick(box, Qt::LeftButton, {},
                      square.topLeft() +
                          QPoint(int(square.width() * at.x()), int(square.height() * at.y())));
    return box->color();
}

// A channel of a face pixel tinted with Colour's channel: raised by the colour less 50.
int tinted(int face, int colour)
{
    // A colour channel of 50 leaves the face as it is. For a face value of 137, a colour of 0
    // gives 87, 100 gives 187, and 200 would give 287 and is held at 255.
    return std::clamp(face + colour - 50, 0, 255);
}

// A drag on the face view with the left button held, one pixel at a time.
void stroke(TMakeup* view, QPoint from, QPoint to)
{
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The longer of the two distances, so no step moves more than one pixel either way. From (20,
    // 170) to (200, 170) that makes 180 moves.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    // Starts at 1 because the press already happened at the first point, and ends exactly on the
    // last one. Multiplying before dividing keeps slanted strokes on their line. With equal ends
    // there are no steps, so nothing is divided by zero.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(viewport, from + (to - from) * i / steps);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// The complexion slider moved with the arrow keys, as the user moves it from the keyboard.
void setComplexion(QSlider* slider, int value)
{
    // Takes the focus, as the arrow keys need it. If the slider already stands at the value, no
    // key is sent at all.
    slider->setFocus();
    while (slider->value() != value) {
        const int before = slider->value();
        QTest::keyClick(slider, value < before ? Qt::Key_Down : Qt::Key_Up);
        // Stops the loop when a key has no effect, as at the end of the slider's range, where it
        // would otherwise run for ever.
        QVERIFY(slider->value() != before);
    }
}

} // namespace

// Each test builds its own TestContext and window, so no settings or recorded calls carry over.
// The context is declared before the form and is therefore destroyed after it.
class TestFormMain : public QObject
{
    Q_OBJECT
private slots:
    // With no settings stored, the window falls back to the model face, records the folder it runs
    // from and opens without any message. The face file is looked up in the settings after the
    // window has been closed.
    void firstStartWithoutSettings()
    {
        TestContext t;
        install(t);
        completeInstallation(t);
        TFormMain form(t);
        form.show();
        // Recorded once the window has been painted.
        QTRY_COMPARE(t.settings().value("InstallDir").toString(), t.installDir());
        QCOMPARE(form.windowTitle(), QString("Lumisage - Vessa.eff"));
        QCOMPARE(form.Makeup1->picture().size(), QSize(228, 314));
        QVERIFY(t.dialogs.calls.isEmpty());
        // Neither install() nor completeInstallation() makes this folder.
        QVERIFY(QFileInfo(t.path("Preview")).isDir());
        QCOMPARE(form.centralWidget()->size(), QSize(650, 444));
        QCOMPARE(form.PageControl1->currentWidget(), form.TabSheetHairstyles);

        form.close();
        QCOMPARE(t.settings().value("FaceFile").toString(), t.path("Faces/Vessa.eff"));
    }

    // Both stored paths point to a folder that is gone. A Mine.mff does exist in the new folder,
    // yet the model face is expected: the stored path is not carried over to the new place.
    void movedInstallationFallsBackToDefaultFace()
    {
        TestContext t;
        install(t);
        completeInstallation(t);
        t.settings().setValue("InstallDir", "/old/place/");
        t.settings().setValue("FaceFile", "/old/place/Faces/Mine.mff");
        TFormMain form(t);
        form.show();
        QTRY_COMPARE(t.settings().value("InstallDir").toString(), t.installDir());
        QCOMPARE(form.FaceFileName, t.path("Faces/Vessa.eff"));
    }

    // A program file that is not part of a whole installation (a copy in a folder of the user's,
    // say) leaves the recorded install directory alone: the uninstaller trusts it.
    void installDirIsRecordedOnlyForAnInstallation_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("program file alone") << "alone";
        QTest::newRow("no list of installed files") << "noManifest";
        QTest::newRow("program file of another size") << "otherSize";
        QTest::newRow("program file is a link") << "programLink";
        QTest::newRow("a data folder is missing") << "noShapes";
    }
    void installDirIsRecordedOnlyForAnInstallation()
    {
        QFETCH(QString, change);
        TestContext t;
        install(t);
        if (change == "alone") {
            // Only Faces from install() is beside it: no uninstaller, no other data folder and no
            // list.
            QVERIFY(t.writeFile("Lumisage", "program"));
        } else {
            completeInstallation(t);
            if (change == "noManifest") {
                QVERIFY(QFile::remove(t.path(InstallLayout::kManifestName)));
            } else if (change == "otherSize") {
                // 15 bytes, where the list written just before says 7.
                QVERIFY(t.writeFile("Lumisage", "another program"));
            } else if (change == "programLink") {
                // The file is moved out and linked back under its old name. Read through the link,
                // its size still matches the list, so being a link is the only difference.
                QVERIFY(QFile::rename(t.path("Lumisage"), t.scratchDir() + "/Lumisage"));
                QVERIFY(QFile::link(t.scratchDir() + "/Lumisage", t.path("Lumisage")));
            } else if (change == "noShapes") {
                QVERIFY(QDir(t.path("Shapes")).removeRecursively());
            }
        }
        // A known value set beforehand: if the window recorded its own folder, the comparisons
        // below would see that in its place.
        t.settings().setValue("InstallDir", "/opt/lumisage/");
        TFormMain form(t);
        form.show();
        // Painted, and the events after the first picture handled: still the old folder.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Waiting with QTRY_COMPARE would prove nothing here, as the old value passes at once. So
        // a paint is forced and the pending events are run before the setting is read.
        form.grab();
        QCoreApplication::processEvents();
        QCOMPARE(t.settings().value("InstallDir").toString(), QString("/opt/lumisage/"));
        // Closing records nothing either.
        form.close();
        QCOMPARE(t.settings().value("InstallDir").toString(), QString("/opt/lumisage/"));
    }

    // Unlike the moved installation, the stored path exists here, so it wins over the model face.
    // The title is compared without waiting: the face has to be loaded by the time show() returns.
    void storedFaceIsShownAgain()
    {
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        TFormMain form(t);
        form.show();
        QCOMPARE(form.windowTitle(), QString("Lumisage - Mine.mff"));
    }

    // Without install() there is no face file at all. The window still opens, with one message and
    // a title that names no file.
    void missingDefaultFace()
    {
        TestContext t;
        TFormMain form(t);
        form.show();
        QCOMPARE(t.dialogs.texts(), QStringList{"There is not a saved face!"});
        QCOMPARE(form.windowTitle(), QString("Lumisage"));
    }

    void faceWithoutPictureKeepsThePreviousFace()
    {
        TestContext t;
        install(t);
        // 4000 equal bytes, in which no picture can be found.
        QVERIFY(t.writeFile("Faces/Broken.mff", QByteArray(4000, 'x')));
        TFormMain form(t);
        form.show();
        const QImage before = form.Makeup1->picture();
        form.FaceFileName = t.path("Faces/Broken.mff");
        form.LoadCurrentFace();
        QCOMPARE(t.dialogs.texts(), QStringList{"There is not a saved face!"});
        QCOMPARE(form.windowTitle(), QString("Lumisage - Vessa.eff"));
        QCOMPARE(form.Makeup1->picture(), before);
        // The view goes on naming the file whose picture it shows, although the form was just
        // given another name. Picture, title and file name have to stay together.
        QCOMPARE(form.Makeup1->FileName, t.path("Faces/Vessa.eff"));
    }

    // A colour needs a pressed button that knows where to put it. Without one the pick ends in the
    // message, and the picture must stay the same to the pixel.
    void colourWithoutButtonShowsMessage()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        openMakeupPage(form);
        const QImage before = form.Makeup1->picture();
        pickColour(form, {0.9, 0.2});
        QCOMPARE(t.dialogs.texts(),
                 QStringList{"To select a clolor you have to click one of the make-up buttons"});
        QCOMPARE(form.Makeup1->picture(), before);

        // Only the outline button down: the same message.
        t.dialogs.clear();
        click(form.MakeupPage1->bOutline);
        pickColour(form, {0.9, 0.2});
        QCOMPARE(t.dialogs.texts(),
                 QStringList{"To select a clolor you have to click one of the make-up buttons"});
    }

    void eyeAndLipColoursStackAcrossButtons()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        openMakeupPage(form);
        const QImage clean = form.Makeup1->picture();
        // One point inside an eye region, one inside the lip region and one outside both, read
        // before any make-up.
        const QRgb eye = clean.pixel(70, 120), lip = clean.pixel(100, 230),
                   skin = clean.pixel(20, 20);
        // Fetches the picture anew on every call, since each click may have changed it.
        auto shown = [&form](int x, int y) { return form.Makeup1->picture().pixel(x, y); };

        click(form.MakeupPage1->bEyes);
        QVERIFY(form.MakeupPage1->bEyes->isChecked());
        pickColour(form, {0.1, 0.1});
        // The expected values below start from the clean eye, not from the eye tinted by the first
        // pick. Had the two picks added up, they would not match.
        const QColor eyes = pickColour(form, {0.95, 0.3}); // replaces the first
        QCOMPARE(qRed(shown(70, 120)), tinted(qRed(eye), eyes.red()));
        QCOMPARE(qGreen(shown(70, 120)), tinted(qGreen(eye), eyes.green()));
        QCOMPARE(qBlue(shown(70, 120)), tinted(qBlue(eye), eyes.blue()));
        QCOMPARE(form.MakeupPage1->panelColor().rgb(), eyes.rgb());
        QCOMPARE(shown(100, 230), lip);
        QCOMPARE(shown(20, 20), skin);

        click(form.MakeupPage1->bLipstick);
        // The buttons exclude one another: pressing the lipstick lets the eye button rise, while
        // the eye colour stays on the face.
        QVERIFY(!form.MakeupPage1->bEyes->isChecked());
        const QColor lips = pickColour(form, {0.6, 0.7});
        // With two equal colours the checks below could not tell a lip colour on the lips from the
        // eye colour there.
        QVERIFY(lips != eyes);
        QCOMPARE(qRed(shown(70, 120)), tinted(qRed(eye), eyes.red()));
        QCOMPARE(qBlue(shown(100, 230)), tinted(qBlue(lip), lips.blue()));
        QCOMPARE(qRed(shown(100, 230)), tinted(qRed(lip), lips.red()));

        // Undo takes the lipstick off, the eyes keep their colour.
        click(form.MakeupPage1->bUndoMakeup);
        QCOMPARE(shown(100, 230), lip);
        QCOMPARE(qRed(shown(70, 120)), tinted(qRed(eye), eyes.red()));

        // The pressed button pressed again rises; a colour then asks for a button.
        click(form.MakeupPage1->bLipstick);
        QVERIFY(!form.MakeupPage1->bLipstick->isChecked());
        t.dialogs.clear();
        const QImage before = form.Makeup1->picture();
        pickColour(form, {0.3, 0.5});
        QCOMPARE(t.dialogs.texts(),
                 QStringList{"To select a clolor you have to click one of the make-up buttons"});
        QCOMPARE(form.Makeup1->picture(), before);
    }

    // Each make-up button sets the face view to its own job: a colour picked then lands on the
    // button's part of the face, or a drag on the face paints a stroke as wide as the tool.
    void toolButtonsDoTheirJob_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("coloured"); // where a picked colour lands
        QTest::addColumn<QPoint>("spared");   // where it does not
        QTest::addColumn<int>("strokeWidth"); // rows a drag paints; 0 for a colour button
        QTest::newRow("eyes") << "bEyes" << QPoint(70, 120) << QPoint(100, 230) << 0;
        // The lipstick is looked for in the middle of the lip region. The lip line in the next row
        // is looked for on its edge and must leave that same middle alone.
        QTest::newRow("lipstick") << "bLipstick" << QPoint(110, 235) << QPoint(70, 120) << 0;
        QTest::newRow("lip line") << "bLipsLine" << QPoint(95, 235) << QPoint(110, 235) << 0;
        // The stroke tools leave both points empty, as the test reads them only when the width is
        // 0.
        QTest::newRow("pencil") << "bPencil" << QPoint() << QPoint() << 1;
        QTest::newRow("applicator") << "bBrushMidle" << QPoint() << QPoint() << 8;
        QTest::newRow("big brush") << "bBrushBig" << QPoint() << QPoint() << 15;
    }
    void toolButtonsDoTheirJob()
    {
        QFETCH(QString, button);
        QFETCH(QPoint, coloured);
        QFETCH(QPoint, spared);
        QFETCH(int, strokeWidth);
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        openMakeupPage(form);
        // Found by object name, so the names in the table must match those set on the buttons.
        auto* b = form.findChild<QToolButton*>(button);
        QVERIFY(b);
        click(b);
        QVERIFY(b->isChecked());
        QCOMPARE(form.MakeupPage1->PressedMakeupButton(), b);
        const QImage clean = form.Makeup1->picture();
        pickColour(form, {0.95, 0.3});
        QVERIFY(t.dialogs.calls.isEmpty());
        const QImage picked = form.Makeup1->picture();
        if (strokeWidth == 0) {
            QVERIFY(picked.pixel(coloured) != clean.pixel(coloured));
            QCOMPARE(picked.pixel(spared), clean.pixel(spared));
        } else {
            // For a stroke tool the pick only chooses the colour; nothing is painted until the
            // drag.
            QCOMPARE(picked, clean);
        }

        // Row 170 runs between the eye squares, which end at 130, and the lip square, which begins
        // at 220.
        stroke(form.Makeup1, QPoint(20, 170), QPoint(200, 170));
        const QImage stroked = form.Makeup1->picture();
        if (strokeWidth == 0) {
            QCOMPARE(stroked, picked);
            return;
        }
        // Starting values that any changed pixel replaces. If nothing was painted, the height
        // comes out as -1 - 314 + 1 = -314 and the comparison fails. For the applicator, changed
        // rows 166 to 173 would give 8.
        int top = stroked.height(), bottom = -1;
        for (int y = 0; y < stroked.height(); ++y)
            for (int x = 0; x < stroked.width(); ++x)
                if (stroked.pixel(x, y) != picked.pixel(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        QCOMPARE(bottom - top + 1, strokeWidth);
        QVERIFY(top <= 170 && bottom >= 170);
    }

    // Moving the slider lets the pencil button rise but leaves the pencil as the view's tool.
    // Hence a picked colour asks for a button, while a drag still draws.
    void sliderRaisesPencilButPencilStillDraws()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        openMakeupPage(form);
        MakeupPage* page = form.MakeupPage1;
        click(page->bPencil);
        setComplexion(page->TrackBar1, -20);
        QVERIFY(!page->bPencil->isChecked());
        pickColour(form, {0.95, 0.3}); // no button: the message, no colour
        QCOMPARE(t.dialogs.texts(),
                 QStringList{"To select a clolor you have to click one of the make-up buttons"});
        const QImage before = form.Makeup1->picture();
        stroke(form.Makeup1, QPoint(10, 10), QPoint(50, 10));
        QVERIFY(form.Makeup1->picture() != before);

        // Complexion -20 then back to 0 gives back the face before the change.
        click(page->SpeedButton1);
        // Taken after the click, as the picture to come back to. The click must also have moved
        // the slider off -20, or the next call would send no key and the picture would not change.
        const QImage reloaded = form.Makeup1->picture();
        setComplexion(page->TrackBar1, -20);
        QVERIFY(form.Makeup1->picture() != reloaded);
        setComplexion(page->TrackBar1, 0);
        // An exact match, which would be lost if each slider step worked on the picture rounded by
        // the step before it.
        QCOMPARE(form.Makeup1->picture(), reloaded);
    }

    // Pressing the outline button a second time is the moment when a face of the user's would be
    // written, as readOnlyFaceReportsAndRetries() shows. For the model face the outline stays
    // unsaved and the file keeps every byte.
    void outlinesOnModelFacesAreNeverWritten()
    {
        TestContext t;
        install(t);
        const QByteArray before = bytesOf(t.path("Faces/Vessa.eff"));
        TFormMain form(t);
        showActive(form);
        openMakeupPage(form);
        click(form.MakeupPage1->bOutline);
        // The outline button enlarges the face three times and scrolls it to a fixed place; the
        // second press brings the zoom back to 1.
        QCOMPARE(form.Makeup1->ZoomFactor, 3);
        QCOMPARE(int(form.Makeup1->Tool), int(mtOutline));
        QCOMPARE(form.Makeup1->offsetX(), 150);
        QCOMPARE(form.Makeup1->offsetY(), 250);
        drawOutline(form.Makeup1);
        QVERIFY(!form.Makeup1->RegionsSaved);
        click(form.MakeupPage1->bOutline);
        QCOMPARE(form.Makeup1->ZoomFactor, 1);
        QCOMPARE(bytesOf(t.path("Faces/Vessa.eff")), before);
    }

    // Leaving the Make-up page saves the outline without another press of the outline button, and
    // also ends the outline mode: the button rises and the zoom returns to normal.
    void outlinesOnOwnFacesAreWrittenOnTabSwitch()
    {
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        const QByteArray before = bytesOf(t.path("Faces/Mine.mff"));
        TFormMain form(t);
        showActive(form);
        openMakeupPage(form);
        click(form.MakeupPage1->bOutline);
        drawOutline(form.Makeup1);
        QTabBar* bar = form.PageControl1->tabBar();
        QTest::mouseClick(
            bar, Qt::LeftButton, {},
            bar->tabRect(form.PageControl1->indexOf(form.TabSheetHairstyles)).center());
        QVERIFY(form.Makeup1->RegionsSaved);
        QCOMPARE(form.Makeup1->zoom(), 100);
        QVERIFY(!form.MakeupPage1->bOutline->isChecked());
        const QByteArray after = bytesOf(t.path("Faces/Mine.mff"));
        // Only the region record at the front of the file may change. Its length and the picture
        // bytes behind it stay the same.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.mid(kRegionRecordSize), before.mid(kRegionRecordSize));
        QVERIFY(after.left(kRegionRecordSize) != before.left(kRegionRecordSize));
    }

    void readOnlyFaceReportsAndRetries()
    {
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        TFormMain form(t);
        showActive(form);
        openMakeupPage(form);
        click(form.MakeupPage1->bOutline);
        drawOutline(form.Makeup1);
        // A folder in place of the file: it cannot be written, whoever we are.
        QVERIFY(QFile::remove(t.path("Faces/Mine.mff")));
        QVERIFY(t.makeDir("Faces/Mine.mff"));
        click(form.MakeupPage1->bOutline);
        QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
        // The outline still counts as unsaved after the failed write, which is why the next button
        // tries again and brings a second error.
        QVERIFY(!form.Makeup1->RegionsSaved);
        // Any other make-up button tries again.
        click(form.MakeupPage1->bEyes);
        QCOMPARE(t.dialogs.count(DialogCall::Error), 2);
    }

    // The tag is the number handed to SetMakeupCursors(); the other two columns are the cursor
    // numbers expected over the face and over the colour box. 0 stands for the ordinary arrow.
    void cursorsFollowTheTools_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("face");
        QTest::addColumn<int>("box");
        QTest::newRow("outline") << 11 << 50 << 0;
        QTest::newRow("eyes") << 21 << 0 << 59;
        QTest::newRow("lipstick") << 22 << 0 << 56;
        QTest::newRow("lip line") << 23 << 0 << 58;
        QTest::newRow("pencil") << 31 << 51 << 51;
        QTest::newRow("applicator") << 32 << 53 << 53;
        QTest::newRow("big brush") << 33 << 55 << 55;
        QTest::newRow("none") << 0 << 0 << 0;
    }
    void cursorsFollowTheTools()
    {
        QFETCH(int, tag);
        QFETCH(int, face);
        QFETCH(int, box);
        TestContext t;
        // Stand-ins for the custom cursors, one distinct shape per number.
        const QHash<int, Qt::CursorShape> shapes{
            {50, Qt::CrossCursor},     {51, Qt::IBeamCursor},   {53, Qt::WaitCursor},
            {55, Qt::BusyCursor},      {56, Qt::SizeAllCursor}, {58, Qt::SplitHCursor},
            {59, Qt::WhatsThisCursor}, {60, Qt::OpenHandCursor}};
        TFormMain form(t);
        QVERIFY(t.cursors.contains(50) && t.cursors.contains(61)); // registered at start
        // Has to come after the form is built, because the form registers its own cursors at its
        // start and would replace these, and before SetMakeupCursors(), which is to use them.
        for (auto it = shapes.begin(); it != shapes.end(); ++it)
            t.cursors.registerCursor(it.key(), QCursor(it.value()));
        form.MakeupPage1->SetMakeupCursors(tag);
        // 0 is not in the table, so value() gives the arrow for it.
        QCOMPARE(form.Makeup1->viewport()->cursor().shape(), shapes.value(face, Qt::ArrowCursor));
        QCOMPARE(form.MakeupPage1->HSVBoxMakeup->cursor().shape(),
                 shapes.value(box, Qt::ArrowCursor));
    }

    void helpTriggers()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        form.show();
        form.MenuHelp->trigger();
        form.ToolButton1->trigger();
        // click() also works on a button that is not visible, and the Make-up page is not opened
        // in this test.
        form.MakeupPage1->bHelpMakeup->click();
        QCOMPARE(t.help.requests, QStringList({"contents", "contents", "topic:SHM_contents0011"}));
        form.M45->trigger();
        QCOMPARE(t.web.opened.size(), 1);
        QVERIFY(t.web.opened.first().toString().endsWith("/lumisage/support.html"));
        // From here on, opening a page reports failure, which the window must turn into a message.
        t.web.result = false;
        form.M45->trigger();
        QCOMPARE(t.dialogs.texts().last(), QString("Error: File not found"));
    }

    // The About box reads its banner when it is first shown, not while the program starts:
    // opened from the Help menu with the mouse, it shows the banner at once.
    void aboutFromTheHelpMenuShowsItsBanner()
    {
        TestContext t;
        install(t);
        // A coloured block on white, from (20, 10) to (289, 39). The middle of the banner lies
        // well inside it.
        QImage banner(310, 50, QImage::Format_RGB32);
        banner.fill(Qt::white);
        for (int y = 10; y < 40; ++y)
            for (int x = 20; x < 290; ++x)
                banner.setPixel(x, y, qRgb(40, 30, 90));
        QVERIFY(banner.save(t.path("Banner.png")));
        TFormMain form(t);
        // Declared after the main window, its parent, so it is destroyed first. In the other order
        // the parent would delete an object that lives on the stack.
        TFormAbout about(t, &form);
        TMainForms forms;
        forms.FormAbout = &about;
        form.setForms(forms);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Stays 0 if the dialog is not opened, not exposed or has no Image1, and the last
        // comparison then fails.
        QRgb shown = 0;
        // Queued before the menu is clicked, to run in place of the dialog's modal loop: it shows
        // the dialog, reads the middle pixel of the image, hides the dialog and returns 0 as its
        // result.
        t.modal.enqueue([&shown](QDialog* dialog) {
            dialog->show();
            if (QTest::qWaitForWindowExposed(dialog)) {
                const auto* view = dialog->findChild<QWidget*>(QStringLiteral("Image1"));
                if (view)
                    shown = dialog->grab().toImage().pixel(view->geometry().center());
            }
            dialog->hide();
            return 0;
        });
        QMenuBar* bar = form.menuBar();
        QAction* help = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == QStringLiteral("Help"))
                help = action;
        QVERIFY(help && help->menu());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
        // The popup has to be on screen before the place of its item can be clicked.
        QTRY_VERIFY(help->menu()->isVisible());
        QAction* item = form.findChild<QAction*>(QStringLiteral("M46"));
        QVERIFY(item);
        QTest::mouseClick(help->menu(), Qt::LeftButton, {},
                          help->menu()->actionGeometry(item).center());
        QTRY_COMPARE(t.modal.shownClasses, QStringList{QStringLiteral("TFormAbout")});
        QCOMPARE(shown, qRgb(40, 30, 90));
    }

    // F1 on a highlighted menu item asks for that item's help context.
    void f1OnMenuItems_data()
    {
        // The object name of a menu action and the one request that F1 on it must make.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("request");
        QTest::newRow("Face file") << "OpenFaceFile"
                                   << "context:9";
        QTest::newRow("Graphic File") << "OpenGraphicFile"
                                      << "context:8";
        QTest::newRow("Create hairstyle") << "Addhairstyle1"
                                          << "context:15";
        QTest::newRow("Add") << "MenuAdd"
                             << "context:14";
        QTest::newRow("Print") << "MenuPrint"
                               << "context:14";
        QTest::newRow("Support e-mail") << "M45"
                                        << "context:4";
        QTest::newRow("About") << "M46"
                               << "context:1";
    }
    void f1OnMenuItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, request);
        TestContext t;
        install(t);
        TFormMain form(t);
        form.show();
        auto* action = form.findChild<QAction*>(item);
        QVERIFY(action);
        QMenu* menu = nullptr;
        // The menu is searched for by the action it holds, so the table need not name it.
        for (QMenu* m : form.findChildren<QMenu*>())
            if (m->actions().contains(action))
                menu = m;
        QVERIFY(menu);
        // popup() returns at once, where exec() would block until the menu closes and the key
        // below could not be sent.
        menu->popup(QPoint(0, 0));
        // Highlights the item without the mouse; F1 is answered for the item that is active.
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_F1);
        QCOMPARE(t.help.requests, QStringList{request});
        QVERIFY(!menu->isVisible());
        // F1 outside a menu is the shortcut of "Contents".
        t.help.requests.clear();
        form.MenuHelp->trigger();
        QCOMPARE(t.help.requests, QStringList{"contents"});
    }
};

// Supplies main() with an application object for the widgets. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
