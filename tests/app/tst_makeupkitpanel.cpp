// The make-up kit's window and the before / after comparison as the user drives them: Qt's
// own mouse and key events on the widgets the user touches, the face view grabbed.
#include "../gallery/JpegCompare.h"
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HsvColorBox.h"
#include "MakeupKit.h"
#include "MakeupKitPanel.h"
#include "MakeupPage.h"
#include "PictureControl.h"
#include "TFormMain.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "TestSkips.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// The two model faces, a picture of no face, and one hairstyle so that hair shows.
void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    for (const char* face : {"Vessa.eff", "Grace.eff"})
        QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/") + face,
                           QStringLiteral("Faces/") + face));
    TRegionRecord record{};
    QImage wall(228, 314, QImage::Format_RGB32);
    wall.fill(QColor(200, 190, 170));
    QVERIFY(t.writeFile("Faces/Wall.mff",
                        QByteArray(reinterpret_cast<const char*>(&record), sizeof record) +
                            pngBytes(wall)));
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male", "Preview"})
        QVERIFY(t.makeDir(folder));
    QImage hair(228, 314, QImage::Format_RGB32);
    hair.fill(Qt::white);
    for (int y = 20; y < 100; ++y)
        for (int x = 40; x < 188; ++x)
            if (y < 50 || x < 55 || x >= 173)
                hair.setPixel(x, y, qRgb(90, 50, 30));
    QVERIFY(hair.save(t.path("Short/000.jpg"), "JPG", 95));
}

bool modelPresent()
{
    return QFile::exists(QString::fromLatin1(FaceLandmarks::kDefaultModelPath));
}

// The face view as the screen shows it, at the picture's size.
QImage shownFace(TFormMain& form)
{
    const QSize size = form.Makeup1->picture().size();
    return form.Makeup1->viewport()
        ->grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(QRect(QPoint(0, 0), size));
}

// Opens the kit with its shortcut, as the user does, and waits for the landmark model.
void openKit(TFormMain& form)
{
    QSignalSpy loaded(form.MakeupPage1->Landmarks, &FaceLandmarks::loaded);
    keyClick(Qt::Key_K, Qt::ControlModifier);
    QVERIFY(form.MakeupPage1->MakeupKitPanel1);
    QVERIFY(form.MakeupPage1->MakeupKitPanel1->isVisible());
    // The window hears of the end of the model's loading through a signal, after the loading
    // thread is done: the kit says the model is loading until then, which may be after the
    // model itself is no longer loading.
    if (loaded.isEmpty() &&
        form.MakeupPage1->MakeupKitPanel1->StatusLabel->text().contains("loading"))
        QVERIFY(loaded.wait(120000));
}

// Loads another face through Reload face on the Make-up page.
void switchFace(TFormMain& form, TestContext& t, const char* name)
{
    form.FaceFileName = t.path(QStringLiteral("Faces/") + name);
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(form.PageControl1->indexOf(form.TabSheetMakeup)).center());
    QTest::mouseClick(form.MakeupPage1->SpeedButton1, Qt::LeftButton);
    QCOMPARE(form.Makeup1->FileName, form.FaceFileName);
}

// The kit placed on the face as loaded, as the program places it.
MakeupKit kitFor(TFormMain& form)
{
    const std::optional<FaceDetection> found =
        form.MakeupPage1->Landmarks->detect(form.Makeup1->loadedPicture());
    return found ? MakeupKit(found->Points, form.Makeup1->loadedPicture().size()) : MakeupKit();
}

} // namespace

class TestMakeupKitPanel : public QObject
{
    Q_OBJECT

private slots:
    void init() { qunsetenv("LUMISAGE_LANDMARK_MODEL"); }
    void cleanup() { qunsetenv("LUMISAGE_LANDMARK_MODEL"); }

    // Steps and looks on both model faces, from the kit's window with mouse and keys.
    void stepsAndLooks()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Vessa.eff"));
        TFormMain form(t);
        showActive(form);
        openKit(form);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;

        for (const char* face : {"Vessa.eff", "Grace.eff"}) {
            // On the Make-up page, where the face shows without hair.
            switchFace(form, t, face);
            QVERIFY2(kit->available(), qPrintable(kit->StatusLabel->text()));
            for (QToolButton* button : kit->StepButtons)
                QVERIFY(button->isEnabled());
            const MakeupKit placed = kitFor(form);
            QVERIFY(!placed.isNull());
            const QImage base = form.Makeup1->picture().copy();

            for (int step = 0; step < kKitStepCount; ++step) {
                QTest::mouseClick(kit->StepButtons[step], Qt::LeftButton);
                QCOMPARE(int(*kit->currentStep()), step);
                KitStepSettings settings = kit->currentSettings();
                QImage expected = base.copy();
                placed.apply(expected, settings);
                QCOMPARE(form.Makeup1->picture(), expected);
                QCOMPARE(shownFace(form), expected);
                if (settings.Step != KitStep::Teeth)
                    QVERIFY2(expected != base, face);

                // The slider paints the step again from the face before it, live.
                kit->IntensitySlider->setFocus();
                QCOMPARE(QApplication::focusWidget(), kit->IntensitySlider);
                keyClick(Qt::Key_Right);
                settings.Intensity += 1;
                expected = base.copy();
                placed.apply(expected, settings);
                QCOMPARE(form.Makeup1->picture(), expected);
                keyClick(Qt::Key_Home);
                QCOMPARE(kit->IntensitySlider->value(), 0);
                QCOMPARE(form.Makeup1->picture(), base);
                keyClick(Qt::Key_End);
                QVERIFY(form.Makeup1->picture() != base || settings.Step == KitStep::Teeth);
                // One undo takes the whole step off.
                QTest::mouseClick(kit->UndoButton, Qt::LeftButton);
                QCOMPARE(form.Makeup1->picture(), base);
            }

            // The eyeliner's wing and thickness only change the liner.
            QTest::mouseClick(kit->StepButtons[int(KitStep::Eyeliner)], Qt::LeftButton);
            QVERIFY(kit->LinerWingBox->isEnabled());
            const bool wing = kit->LinerWingBox->isChecked();
            QTest::mouseClick(kit->LinerWingBox, Qt::LeftButton);
            KitStepSettings winged = kit->currentSettings();
            QCOMPARE(winged.LinerWing, !wing);
            QImage expected = base.copy();
            placed.apply(expected, winged);
            QCOMPARE(form.Makeup1->picture(), expected);
            QTest::mouseClick(kit->UndoButton, Qt::LeftButton);

            // The lipstick's finish, chosen with the keyboard in its box, paints the lips anew.
            QTest::mouseClick(kit->StepButtons[int(KitStep::Lipstick)], Qt::LeftButton);
            QVERIFY(kit->FinishBox->isEnabled());
            kit->FinishBox->setFocus();
            keyClick(Qt::Key_End);
            const KitStepSettings glossy = kit->currentSettings();
            QCOMPARE(glossy.Finish, LipFinish::Gloss);
            expected = base.copy();
            placed.apply(expected, glossy);
            QCOMPARE(form.Makeup1->picture(), expected);
            QTest::mouseClick(kit->UndoButton, Qt::LeftButton);
            QCOMPARE(form.Makeup1->picture(), base);
            // Surprise me: a whole look in shades for this skin, off again with one undo.
            QTest::mouseClick(kit->SurpriseButton, Qt::LeftButton);
            QVERIFY(form.Makeup1->picture() != base);
            QTest::mouseClick(kit->UndoButton, Qt::LeftButton);
            QCOMPARE(form.Makeup1->picture(), base);

            // A look: all its steps in one click, off again with one undo.
            for (int look = 0; look < kit->LookButtons.size(); ++look) {
                QTest::mouseClick(kit->LookButtons[look], Qt::LeftButton);
                expected = base.copy();
                placed.apply(expected, KitLooks()[look]);
                QCOMPARE(form.Makeup1->picture(), expected);
                QVERIFY(expected != base);
                QTest::mouseClick(kit->UndoButton, Qt::LeftButton);
                QCOMPARE(form.Makeup1->picture(), base);
            }

            // A step after a look lies on the look; reloading the face takes all of it off.
            QTest::mouseClick(kit->LookButtons[0], Qt::LeftButton);
            const QImage look = form.Makeup1->picture().copy();
            QTest::mouseClick(kit->StepButtons[int(KitStep::Blush)], Qt::LeftButton);
            expected = look.copy();
            placed.apply(expected, kit->currentSettings());
            QCOMPARE(form.Makeup1->picture(), expected);
            QTest::mouseClick(kit->UndoButton, Qt::LeftButton);
            QCOMPARE(form.Makeup1->picture(), look);
            switchFace(form, t, face);
            QCOMPARE(form.Makeup1->picture(), form.Makeup1->loadedPicture());
        }
    }

    // The intensity slider goes on adjusting the step it shows after other make-up went on the
    // face: blush at full strength, eyes coloured on the Make-up page, then the blush down to
    // 10 % in the kit.
    void intensityKeepsAdjustingItsStep()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Vessa.eff"));
        TFormMain form(t);
        showActive(form);
        openKit(form);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;
        switchFace(form, t, "Vessa.eff");
        const MakeupKit placed = kitFor(form);
        QVERIFY(!placed.isNull());
        const QImage base = form.Makeup1->picture().copy();

        QTest::mouseClick(kit->StepButtons[int(KitStep::Blush)], Qt::LeftButton);
        kit->IntensitySlider->setFocus();
        keyClick(Qt::Key_End);
        KitStepSettings blush = kit->currentSettings();
        QCOMPARE(blush.Intensity, 100);
        QImage full = base.copy();
        placed.apply(full, blush);
        QCOMPARE(form.Makeup1->picture(), full);

        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(form.MakeupPage1->bEyes, Qt::LeftButton);
        HsvColorBox* box = form.MakeupPage1->HSVBoxMakeup;
        QTest::mouseClick(box, Qt::LeftButton, {}, box->squareRect().center());
        const QImage withEyes = form.Makeup1->picture().copy();
        QVERIFY(withEyes != full);

        kit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(kit));
        kit->IntensitySlider->setFocus();
        for (int i = 0; i < 9; ++i)
            keyClick(Qt::Key_PageDown);
        QCOMPARE(kit->IntensitySlider->value(), 10);
        blush.Intensity = 10;
        QImage light = base.copy();
        placed.apply(light, blush);
        // Where only the blush lies, it is the blush at 10 %; where only the eyes' colour
        // changed the face, that colour stays.
        const QImage now = form.Makeup1->picture();
        int blushPixels = 0;
        int eyePixels = 0;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x) {
                const bool blushed = full.pixel(x, y) != base.pixel(x, y);
                const bool eyes = withEyes.pixel(x, y) != full.pixel(x, y);
                if (blushed && !eyes) {
                    ++blushPixels;
                    QCOMPARE(now.pixel(x, y), light.pixel(x, y));
                } else if (eyes && !blushed) {
                    ++eyePixels;
                    QCOMPARE(now.pixel(x, y), withEyes.pixel(x, y));
                }
            }
        QVERIFY(blushPixels > 100);
        QVERIFY(eyePixels > 20);
        // One undo takes this change of the blush off again; the slider still adjusts it.
        QTest::mouseClick(kit->UndoButton, Qt::LeftButton);
        QCOMPARE(form.Makeup1->picture(), withEyes);
        kit->IntensitySlider->setFocus();
        keyClick(Qt::Key_PageUp);
        QCOMPARE(kit->IntensitySlider->value(), 20);
        blush.Intensity = 20;
        QImage fifth = base.copy();
        placed.apply(fifth, blush);
        const QImage after = form.Makeup1->picture();
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                if (full.pixel(x, y) != base.pixel(x, y) &&
                    withEyes.pixel(x, y) == full.pixel(x, y))
                    QCOMPARE(after.pixel(x, y), fifth.pixel(x, y));
    }

    // The keyboard in the kit: Tab shows where it is, and the colour is picked with keys.
    void keyboardInTheKit()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Vessa.eff"));
        TFormMain form(t);
        showActive(form);
        openKit(form);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;
        QVERIFY(kit->available());
        kit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(kit));
        keyClick(Qt::Key_B, Qt::AltModifier);
        // A button's Alt key clicks it as the eye can follow, a moment later.
        QTRY_COMPARE(kit->currentStep(), std::optional<KitStep>(KitStep::Blush));
        QImage shot = kit->grab().toImage();
        QSet<QWidget*> visited;
        for (int i = 0; i < 6; ++i) {
            QWidget* before = QApplication::focusWidget();
            keyClick(Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus && focus->window() == kit);
            QVERIFY(focus != before);
            visited.insert(focus);
            const QImage next = kit->grab().toImage();
            QVERIFY2(next != shot, qPrintable(QString("Tab %1 shows nothing").arg(i + 1)));
            shot = next;
        }
        QVERIFY(visited.contains(kit->ColorBox));
        QVERIFY(visited.contains(kit->IntensitySlider));

        // The colour with the arrow keys alone.
        while (QApplication::focusWidget() != kit->ColorBox)
            keyClick(Qt::Key_Tab);
        const QImage face = form.Makeup1->picture().copy();
        const TColor colour = kit->currentSettings().Colour;
        keyClick(Qt::Key_Left);
        keyClick(Qt::Key_PageDown);
        QVERIFY(kit->currentSettings().Colour != colour);
        QVERIFY(form.Makeup1->picture() != face);
        QImage expected = form.Makeup1->loadedPicture().copy();
        kitFor(form).apply(expected, kit->currentSettings());
        QCOMPARE(form.Makeup1->picture(), expected);
    }

    // Space in the eyeliner's thickness box compares, as everywhere else in the kit, and leaves
    // the number as it was.
    void spaceInTheThicknessBoxCompares()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Vessa.eff"));
        TFormMain form(t);
        showActive(form);
        openKit(form);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;
        QTest::mouseClick(kit->StepButtons[int(KitStep::Eyeliner)], Qt::LeftButton);
        QSpinBox* thickness = kit->LinerWidthBox;
        QVERIFY(thickness->isEnabled());
        QTest::mouseClick(thickness, Qt::LeftButton, {}, QPoint(8, thickness->height() / 2));
        QCOMPARE(QApplication::focusWidget(), thickness);
        const int value = thickness->value();
        const QString text = thickness->text();
        const QImage look = shownFace(form);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(form.Comparing());
        QCOMPARE(shownFace(form), form.Makeup1->loadedPicture());
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!form.Comparing());
        QCOMPARE(thickness->value(), value);
        QCOMPARE(thickness->text(), text);
        QCOMPARE(shownFace(form), look);
    }

    // A kit step while the face shows tripled for outlining: outline mode is left and the step
    // goes on the face at 100 %, unless an outline is half drawn, which stays, and the user is
    // told why nothing happened.
    void kitStepsLeaveTheOutlineView_data()
    {
        QTest::addColumn<int>("outlinePoints");
        QTest::newRow("nothing drawn") << 0;
        QTest::newRow("outline half drawn") << 2;
    }
    void kitStepsLeaveTheOutlineView()
    {
        QFETCH(int, outlinePoints);
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Vessa.eff"));
        TFormMain form(t);
        showActive(form);
        openKit(form);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;
        switchFace(form, t, "Vessa.eff");
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(form.MakeupPage1->bOutline, Qt::LeftButton);
        QCOMPARE(form.Makeup1->ZoomFactor, 3);
        QWidget* viewport = form.Makeup1->viewport();
        for (int i = 0; i < outlinePoints; ++i)
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(60 + 40 * i, 60));
        const QImage before = form.Makeup1->picture().copy();
        const QImage shownBefore = viewport->grab().toImage();

        QTest::mouseClick(kit->StepButtons[int(KitStep::Blush)], Qt::LeftButton);
        if (outlinePoints == 0) {
            QVERIFY(t.dialogs.calls.isEmpty());
            QCOMPARE(form.Makeup1->ZoomFactor, 1);
            QVERIFY(!form.MakeupPage1->bOutline->isChecked());
            QImage expected = before.copy();
            kitFor(form).apply(expected, kit->currentSettings());
            QCOMPARE(form.Makeup1->picture(), expected);
            QCOMPARE(shownFace(form), expected);
        } else {
            QCOMPARE(t.dialogs.count(DialogCall::Information), 1);
            QVERIFY(t.dialogs.texts().first().contains("outline"));
            QCOMPARE(form.Makeup1->ZoomFactor, 3);
            QCOMPARE(form.Makeup1->Outline.Count, outlinePoints);
            QCOMPARE(form.Makeup1->picture(), before);
            QCOMPARE(viewport->grab().toImage(), shownBefore);
            // The slider paints nothing into the outline view either.
            kit->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(kit));
            kit->IntensitySlider->setFocus();
            keyClick(Qt::Key_End);
            QCOMPARE(form.Makeup1->picture(), before);
            QCOMPARE(form.Makeup1->Outline.Count, outlinePoints);
        }
    }

    // Space or the Compare button held shows the face as loaded, without hair or make-up;
    // let go, the look is back as it was. The side-by-side picture goes to the gallery.
    void compareAndSideBySide()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Grace.eff"));
        TFormMain form(t);
        showActive(form);
        openKit(form);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;
        QTest::mouseClick(kit->LookButtons[1], Qt::LeftButton);
        const QImage loaded = form.Makeup1->loadedPicture();
        QVERIFY(form.Makeup1->picture() != loaded);
        PictureControl* hair = form.HairFit->overlay()->ImageHair;
        QVERIFY(hair->isVisible());
        const QImage look = shownFace(form);
        QVERIFY(look != loaded);

        // Space, with the keyboard in the kit's window after the click.
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = QApplication::activeWindow();
        QVERIFY(focus && focus->window() == kit);
        QTest::keyPress(focus, Qt::Key_Space);
        QVERIFY(form.Comparing());
        QVERIFY(!hair->isVisible());
        QCOMPARE(shownFace(form), loaded);
        QTest::keyRelease(focus, Qt::Key_Space);
        QVERIFY(!form.Comparing());
        QVERIFY(hair->isVisible());
        QCOMPARE(shownFace(form), look);

        // The kit's buttons never hold the keyboard; each has an Alt key of its own instead, none
        // taken by the main window's menus, whose Alt keys reach into the kit's window too.
        QList<QKeySequence> altKeys{QKeySequence(Qt::ALT | Qt::Key_M),
                                    QKeySequence(Qt::ALT | Qt::Key_V)};
        for (QAbstractButton* b : kit->findChildren<QAbstractButton*>()) {
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            QVERIFY2(!b->shortcut().isEmpty(), qPrintable(b->text()));
            QVERIFY2(!altKeys.contains(b->shortcut()), qPrintable(b->text()));
            altKeys.append(b->shortcut());
        }

        // The tool bar's button, held with the mouse.
        QWidget* button = form.ToolBar1->widgetForAction(form.tbCompare);
        QVERIFY(button);
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(shownFace(form), loaded);
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(shownFace(form), look);
        // Whatever changed meanwhile, the look itself was never touched.
        QVERIFY(form.Makeup1->picture() != loaded);

        // Before | after as one gallery picture.
        const QImage after = form.Gallery->composedPicture();
        const QDir gallery(form.Gallery->galleryFolder());
        const int before = gallery.entryList({"*.jpg"}, QDir::Files).size();
        QTest::mouseClick(kit->SideBySideButton, Qt::LeftButton);
        const QStringList files = gallery.entryList({"*.jpg"}, QDir::Files);
        QCOMPARE(files.size(), before + 1);
        const QImage added(form.Gallery->selectedFileName());
        QCOMPARE(added.size(), QSize(2 * 228 + 4, 314));
        QCOMPARE(differingPixels(added.copy(0, 0, 228, 314), loaded), 0);
        QCOMPARE(differingPixels(added.copy(232, 0, 228, 314), after), 0);
        QVERIFY(differingPixels(added.copy(0, 0, 228, 314), after) > 0);
    }

    // Without landmarks the kit's steps and looks are off, saying why; the rest works on.
    void withoutLandmarks_data()
    {
        QTest::addColumn<bool>("modelMissing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("model missing") << true << "no-model.dat";
        QTest::newRow("no face in the picture") << false << "No face was found in the picture.";
    }

    void withoutLandmarks()
    {
        QFETCH(bool, modelMissing);
        QFETCH(QString, reason);
        if (!modelMissing && !modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile",
                              t.path(modelMissing ? "Faces/Vessa.eff" : "Faces/Wall.mff"));
        if (modelMissing)
            qputenv("LUMISAGE_LANDMARK_MODEL", QFile::encodeName(t.path("no-model.dat")));
        TFormMain form(t);
        showActive(form);
        openKit(form);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;
        QVERIFY(!kit->available());
        for (QToolButton* button : kit->StepButtons) {
            QVERIFY(!button->isEnabled());
            QVERIFY2(button->toolTip().contains(reason), qPrintable(button->toolTip()));
        }
        for (QPushButton* button : kit->LookButtons)
            QVERIFY(!button->isEnabled());
        QVERIFY(kit->StatusLabel->text().contains(reason));
        const QImage face = form.Makeup1->picture().copy();
        QTest::mouseClick(kit->StepButtons[0], Qt::LeftButton);
        QCOMPARE(form.Makeup1->picture(), face);

        // Comparing and the side-by-side picture need no landmarks.
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = QApplication::activeWindow();
        QVERIFY(focus);
        QTest::keyPress(focus, Qt::Key_Space);
        QVERIFY(form.Comparing());
        QCOMPARE(shownFace(form), form.Makeup1->loadedPicture());
        QTest::keyRelease(focus, Qt::Key_Space);
        QVERIFY(!form.Comparing());
        QSignalSpy added(form.Gallery, &GalleryPanel::pictureAdded);
        QTest::mouseClick(kit->SideBySideButton, Qt::LeftButton);
        QCOMPARE(added.size(), 1);
        QVERIFY(t.dialogs.calls.isEmpty());

        // F1 in the kit's window opens its help page; Escape puts the window away.
        kit->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), kit);
        kit->UndoButton->setFocus();
        QCOMPARE(QApplication::focusWidget(), kit->UndoButton);
        keyClick(Qt::Key_F1);
        QCOMPARE(t.help.requests, QStringList{"context:16"});
        keyClick(Qt::Key_Escape);
        QVERIFY(!kit->isVisible());
    }
};

QTEST_MAIN(TestMakeupKitPanel)
#include "tst_makeupkitpanel.moc"
