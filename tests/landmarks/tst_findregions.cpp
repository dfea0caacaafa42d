#include "ColorValue.h"
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "FaceRegions.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormOpenFace.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "TestSkips.h"
#include "UserInput.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstring>

namespace {

// Regions a user drew before: one small square in each.
TRegionRecord drawnRegions()
{
    TRegionRecord record{};
    for (int r = 0; r < 3; ++r) {
        TRegionPolygon& p = record.Regions[r];
        p.Defined = 1;
        p.Count = 4;
        p.Points[0] = {10 + 20 * r, 10};
        p.Points[1] = {20 + 20 * r, 10};
        p.Points[2] = {20 + 20 * r, 20};
        p.Points[3] = {10 + 20 * r, 20};
    }
    return record;
}

QByteArray plainFace(const QByteArray& picture)
{
    const TRegionRecord record = drawnRegions();
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record) + picture;
}

// The model face Vessa, the same picture as a face of the user's, and a picture of no face.
void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Faces/Vessa.eff"));
    TRegionRecord record{};
    QByteArray picture;
    QVERIFY(ReadFaceFile(t.path("Faces/Vessa.eff"), record, picture));
    QVERIFY(t.writeFile("Faces/Mine.mff", plainFace(picture)));
    QImage wall(228, 314, QImage::Format_RGB32);
    wall.fill(QColor(200, 190, 170));
    QVERIFY(t.writeFile("Faces/Wall.mff", plainFace(pngBytes(wall))));
}

bool modelPresent()
{
    return QFile::exists(QString::fromLatin1(FaceLandmarks::kDefaultModelPath));
}

// Shows the Make-up page, which starts loading the model, and waits until it has loaded.
bool showMakeupPage(TFormMain& form)
{
    QSignalSpy loaded(form.MakeupPage1->Landmarks, &FaceLandmarks::loaded);
    form.show();
    form.PageControl1->setCurrentWidget(form.TabSheetMakeup);
    return loaded.wait(120000);
}

// How many pixels of `framed` differ from `picture`, all of them yellow; -1 when another colour
// differs or the sizes do not match.
int yellowFramePixels(const QImage& framed, const QImage& picture)
{
    if (framed.size() != picture.size())
        return -1;
    int yellow = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (framed.pixel(x, y) != picture.pixel(x, y)) {
                if ((framed.pixel(x, y) | 0xff000000u) != (ToQRgb(clYellow) | 0xff000000u))
                    return -1;
                ++yellow;
            }
    return yellow;
}

bool sameRegions(const TRegionRecord& a, const TRegionRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

class TestFindRegions : public QObject
{
    Q_OBJECT

private slots:
    void init() { qunsetenv("LUMISAGE_LANDMARK_MODEL"); }
    void cleanup() { qunsetenv("LUMISAGE_LANDMARK_MODEL"); }

    void missingModelDisablesTheButtonOnly()
    {
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        qputenv("LUMISAGE_LANDMARK_MODEL", QFile::encodeName(t.path("no-model.dat")));
        TFormMain form(t);
        QVERIFY(!form.MakeupPage1->bFindRegions->isEnabled());
        QVERIFY(showMakeupPage(form));
        QVERIFY(!form.MakeupPage1->Landmarks->ready());
        QVERIFY(!form.MakeupPage1->bFindRegions->isEnabled());
        QVERIFY(form.MakeupPage1->bFindRegions->toolTip().startsWith("Find eyes and lips\n"));
        QVERIFY2(form.MakeupPage1->bFindRegions->toolTip().contains("no-model.dat"),
                 qPrintable(form.MakeupPage1->bFindRegions->toolTip()));
        const TRegionRecord before = form.Makeup1->Regions;
        const QImage picture = form.Makeup1->picture();
        // Even reached with the button disabled, the handlers change nothing and say nothing.
        form.MakeupPage1->bFindRegionsPress();
        form.MakeupPage1->bFindRegionsRelease();
        QCOMPARE(form.Makeup1->picture(), picture);
        QVERIFY(sameRegions(form.Makeup1->Regions, before));
        QVERIFY(form.Makeup1->RegionsSaved);
        QVERIFY(t.dialogs.calls.isEmpty());
        // Outlining by hand is untouched.
        QVERIFY(form.MakeupPage1->bOutline->isEnabled());
        form.MakeupPage1->bOutline->click();
        QCOMPARE(int(form.Makeup1->Tool), int(mtOutline));
    }

    void proposedRegionsAreCommitted_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("inOutlineMode");
        QTest::addColumn<bool>("writtenBack");
        QTest::newRow("own face") << "Mine.mff" << false << true;
        QTest::newRow("own face, outline mode") << "Mine.mff" << true << true;
        QTest::newRow("model face, outline mode") << "Vessa.eff" << true << false;
    }
    void proposedRegionsAreCommitted()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        QFETCH(QString, face);
        QFETCH(bool, inOutlineMode);
        QFETCH(bool, writtenBack);
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/" + face));
        const QByteArray before = bytesOf(t.path("Faces/" + face));
        TFormMain form(t);
        QVERIFY(showMakeupPage(form));
        QVERIFY(form.MakeupPage1->bFindRegions->isEnabled());
        QCOMPARE(form.MakeupPage1->bFindRegions->toolTip(), QString("Find eyes and lips"));
        if (inOutlineMode) {
            form.MakeupPage1->bOutline->click();
            QVERIFY(form.MakeupPage1->bOutline->isChecked());
        }
        const QImage picture = form.Makeup1->picture();
        // While the button is down the regions are framed in yellow, as a drawn outline is
        // while the mouse button that closed it is held.
        QImage framed;
        connect(form.MakeupPage1->bFindRegions, &QToolButton::pressed, &form,
                [&] { framed = form.Makeup1->picture().copy(); });
        form.MakeupPage1->bFindRegions->click();
        QVERIFY(t.dialogs.calls.isEmpty());
        QVERIFY(!form.Makeup1->RegionsSaved);
        const TRegionRecord regions = form.Makeup1->Regions;
        QCOMPARE(regions.Regions[0].Count, kRegionPoints);
        QCOMPARE(regions.Regions[1].Count, kRegionPoints);
        // The lips: the outer line and back round the mouth opening, as the landmarks give it
        // for a closed mouth, as the picture shows it for an open one.
        QVERIFY2(regions.Regions[2].Count == kLipPoints ||
                     regions.Regions[2].Count == kLipOuterPoints + kFittedOpeningPoints + 2,
                 qPrintable(QString::number(regions.Regions[2].Count)));
        for (int r = 0; r < 3; ++r)
            QCOMPARE(int(regions.Regions[r].Defined), 1);
        const QRect left = TMakeup::polygonOf(regions.Regions[0]).boundingRect();
        const QRect right = TMakeup::polygonOf(regions.Regions[1]).boundingRect();
        const QRect lips = TMakeup::polygonOf(regions.Regions[2]).boundingRect();
        QVERIFY(left.right() < right.left());
        // Each eye region is the iris, not the whole eye with its lid.
        const int eyesApart = right.center().x() - left.center().x();
        QVERIFY2(
            left.width() < eyesApart / 3 && right.width() < eyesApart / 3,
            qPrintable(QString("%1 %2 of %3").arg(left.width()).arg(right.width()).arg(eyesApart)));
        QVERIFY(lips.top() > left.bottom() && lips.top() > right.bottom());
        QVERIFY(picture.rect().contains(left.united(right).united(lips)));
        QVERIFY(yellowFramePixels(framed, picture) > 100);
        // Released, the picture is as it was: no frame is left in it.
        QCOMPARE(form.Makeup1->picture(), picture);

        // Leaving the page writes them into the user's own face, never into a model face.
        form.PageControl1->setCurrentWidget(form.TabSheetHairstyles);
        const QByteArray after = bytesOf(t.path("Faces/" + face));
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.mid(kRegionRecordSize), before.mid(kRegionRecordSize));
        if (writtenBack) {
            QVERIFY(form.Makeup1->RegionsSaved);
            TRegionRecord stored{};
            std::memcpy(&stored, after.constData(), sizeof stored);
            for (int r = 0; r < 3; ++r)
                QVERIFY(std::memcmp(&stored.Regions[r], &regions.Regions[r],
                                    sizeof(TRegionPolygon)) == 0);
        } else {
            QCOMPARE(after, before);
        }
    }

    void faceExpertHandOverProposesRegions_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("proposed");
        QTest::newRow("a face") << "Mine.mff" << true;
        QTest::newRow("no face") << "Wall.mff" << false;
    }
    void faceExpertHandOverProposesRegions()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        QFETCH(QString, face);
        QFETCH(bool, proposed);
        TestContext t;
        install(t);
        TFormMain form(t);
        TFormFaceExpert expert(t, &form);
        TMainForms forms;
        forms.FormFaceExpert = &expert;
        form.setForms(forms);
        form.show();
        QVERIFY(!form.MakeupPage1->Landmarks->ready());
        // The user makes and saves a face in the expert while the model loads.
        t.modal.enqueue([&](QDialog*) {
            form.MakeupPage1->Landmarks->waitForLoaded();
            expert.FaceFileName = t.path("Faces/" + face);
            return int(QDialog::Accepted);
        });
        // The proposed regions are framed in yellow while the message is up, and only then.
        QImage framed;
        t.dialogs.onCall = [&](const DialogCall&) { framed = form.Makeup1->picture().copy(); };
        form.tbFaceExpertClick();
        QCOMPARE(form.FaceFileName, t.path("Faces/" + face));
        QVERIFY(form.MakeupPage1->bOutline->isChecked());
        QCOMPARE(t.dialogs.texts(), QStringList{"Outline the make-up regions!"});
        const QImage unframed = form.Makeup1->picture();
        QCOMPARE(yellowFramePixels(framed, unframed) > 100, proposed);
        QCOMPARE(form.Makeup1->picture(), form.Makeup1->undoCopy());
        const TRegionRecord regions = form.Makeup1->Regions;
        if (proposed) {
            QVERIFY(!form.Makeup1->RegionsSaved);
            QCOMPARE(regions.Regions[0].Count, kRegionPoints);
            QCOMPARE(regions.Regions[1].Count, kRegionPoints);
            // The lips: the outer line and back round the mouth opening, as the landmarks give it
            // for a closed mouth, as the picture shows it for an open one.
            QVERIFY2(regions.Regions[2].Count == kLipPoints ||
                         regions.Regions[2].Count == kLipOuterPoints + kFittedOpeningPoints + 2,
                     qPrintable(QString::number(regions.Regions[2].Count)));
        } else {
            QVERIFY(form.Makeup1->RegionsSaved);
            QVERIFY(sameRegions(regions, drawnRegions()));
        }
    }

    // "Find eyes and lips" held down while a shortcut opens a dialog: the dialog takes the
    // release, and the hold ends with the press. The frames go, the button rises, and no stale
    // picture is put back over whatever face is on view afterwards.
    void heldFindRegionsEndsWhenADialogOpens_data()
    {
        QTest::addColumn<QString>("chosen"); // the face picked in the open face dialog, or none
        QTest::newRow("dialog cancelled") << "";
        QTest::newRow("another face opened") << "Wall.mff";
    }
    void heldFindRegionsEndsWhenADialogOpens()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        QFETCH(QString, chosen);
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        TFormMain form(t);
        TFormOpenFace openFace(t, &form);
        TMainForms forms;
        forms.FormOpenFace = &openFace;
        form.setForms(forms);
        QVERIFY(showMakeupPage(form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QImage clean = form.Makeup1->picture();

        QTest::mousePress(form.MakeupPage1->bFindRegions, Qt::LeftButton);
        QVERIFY(yellowFramePixels(form.Makeup1->picture(), clean) > 100);
        t.modal.enqueue([&](QDialog* dialog) {
            blockBriefly(*dialog);
            if (chosen.isEmpty())
                return int(QDialog::Rejected);
            openFace.FaceFileName = t.path("Faces/" + chosen);
            return int(QDialog::Accepted);
        });
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(t.modal.shown.size(), 1);
        QVERIFY(!form.MakeupPage1->bFindRegions->isDown());
        const QImage shown = form.Makeup1->picture();
        if (chosen.isEmpty())
            QCOMPARE(shown, clean);
        else
            QCOMPARE(form.windowTitle(), "Lumisage - " + chosen);
        QCOMPARE(yellowFramePixels(shown, form.Makeup1->undoCopy()), 0);

        // The release comes late, over the button: nothing is put back.
        QTest::mouseRelease(form.MakeupPage1->bFindRegions, Qt::LeftButton);
        QCOMPARE(form.Makeup1->picture(), shown);
        // Make-up goes on a face without frames.
        form.MakeupPage1->bEyes->click();
        QCOMPARE(form.Makeup1->undoCopy(), shown);
    }

    // Pressed in the middle of an outline, the button ends that outline: the next click on the
    // face starts a new one.
    void findRegionsMidOutlineEndsTheOutline()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        TFormMain form(t);
        QVERIFY(showMakeupPage(form));
        form.MakeupPage1->bOutline->click();
        QWidget* viewport = form.Makeup1->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(90, 40));
        QCOMPARE(form.Makeup1->OutlineState, osCapturing);
        QTest::mouseClick(form.MakeupPage1->bFindRegions, Qt::LeftButton);
        QCOMPARE(form.Makeup1->OutlineState, osIdle);
        QCOMPARE(form.Makeup1->Outline.Count, 0);
        QVERIFY(form.Makeup1->outlineLinesOnScreen().isEmpty());
    }

    void noFaceChangesNothing()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        t.settings().setValue("FaceFile", t.path("Faces/Wall.mff"));
        const QByteArray before = bytesOf(t.path("Faces/Wall.mff"));
        TFormMain form(t);
        QVERIFY(showMakeupPage(form));
        QVERIFY(form.MakeupPage1->bFindRegions->isEnabled());
        const TRegionRecord regions = form.Makeup1->Regions;
        const QImage picture = form.Makeup1->picture();
        form.MakeupPage1->bFindRegions->click();
        QCOMPARE(t.dialogs.calls.size(), 1);
        QCOMPARE(int(t.dialogs.calls.first().kind), int(DialogCall::Information));
        QCOMPARE(t.dialogs.calls.first().text, QString("No face was found in the picture."));
        QVERIFY(sameRegions(form.Makeup1->Regions, regions));
        QVERIFY(form.Makeup1->RegionsSaved);
        QCOMPARE(form.Makeup1->picture(), picture);
        form.PageControl1->setCurrentWidget(form.TabSheetHairstyles);
        QCOMPARE(bytesOf(t.path("Faces/Wall.mff")), before);
    }
};

QTEST_MAIN(TestFindRegions)
#include "tst_findregions.moc"
