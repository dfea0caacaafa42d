// A face made from a photograph, in real windows on an X server: the face expert opens the
// portrait, halves it, places it under the oval outline, carves it, erases and saves; the main
// window then outlines the regions of the new face and colours its lips. Each stage is
// photographed from the screen into the folder LUMISAGE_SCREENSHOTS (default: screens/ beside
// this test program) for a person to look at.
#include "ExpertPictures.h"
#include "FaceFile.h"
#include "HsvColorBox.h"
#include "PictureControl.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"
#include "TMakeup.h"
#include "TestContext.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

class TestFaceJourney : public QObject
{
    Q_OBJECT

private slots:
    void photographToFaceToMakeup();

private:
    QString m_shots;
    int m_shot = 0;
    void shot(const char* name);
};

namespace {

// The Grace model face: eye centres in the photograph, and the make-up regions in face
// picture pixels, both from the installation's face parameters.
const QPointF kPhotoEyeLeft(223, 188.5);
const QPointF kFaceEyeLeft(86, 157);
const QPointF kPhotoEyeRight(303, 186);
const QPointF kFaceEyeRight(143, 156);
const QList<QPoint> kEyeLeft{{75, 158}, {80, 154}, {88, 153}, {95, 155},
                             {97, 159}, {90, 161}, {80, 161}};
const QList<QPoint> kEyeRight{{130, 156}, {135, 153}, {145, 152}, {154, 154},
                              {155, 158}, {146, 160}, {135, 160}};
// The lips lie wholly below the face centre row (0.6 of the height), so their outline may start
// anywhere round them: here at the left corner of the mouth.
const QList<QPoint> kLips{{91, 215},  {100, 210}, {112, 209}, {124, 209}, {135, 212},
                          {139, 215}, {130, 224}, {115, 228}, {100, 224}};

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// Clicks the outline of a region, point by point, and closes it on its first point.
void outline(TMakeup& view, const QList<QPoint>& points)
{
    QRect box;
    for (const QPoint& p : points)
        box |= QRect(p, QSize(1, 1));
    const int zoom = view.zoom();
    view.setOffsetX(box.center().x() * zoom / 100 - view.viewport()->width() / 2);
    view.setOffsetY(box.center().y() * zoom / 100 - view.viewport()->height() / 2);
    auto toView = [&](QPoint p) {
        return QPoint(p.x() * zoom / 100 - view.offsetX(), p.y() * zoom / 100 - view.offsetY());
    };
    for (const QPoint& p : points) {
        QTest::mouseMove(view.viewport(), toView(p));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, toView(p));
    }
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, toView(points.constFirst()));
}

// A stroke along a path, the pointer moving a few pixels at a time as a hand moves it.
void drag(QWidget* widget, const QList<QPoint>& path)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, path.constFirst());
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QPoint from = path.at(i - 1);
        const QPoint to = path.at(i);
        const int steps = std::max(1, (to - from).manhattanLength() / 3);
        for (int k = 1; k <= steps; ++k)
            QTest::mouseMove(widget, from + (to - from) * k / steps);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, path.constLast());
}

} // namespace

void TestFaceJourney::shot(const char* name)
{
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen->grabWindow(0);
    const QString file =
        QDir(m_shots).filePath(QStringLiteral("%1-%2.png").arg(++m_shot).arg(name));
    QVERIFY2(picture.save(file), qPrintable(file));
}

void TestFaceJourney::photographToFaceToMakeup()
{
    m_shots = qEnvironmentVariable("LUMISAGE_SCREENSHOTS",
                                   QCoreApplication::applicationDirPath() + "/screens");
    QDir(m_shots).removeRecursively();
    QVERIFY(QDir().mkpath(m_shots));

    // The installation as the build staged it: shapes, model faces, hairstyles, help.
    TestContext t;
    const QString stage = QStringLiteral(LUMISAGE_STAGE_DIR) + QLatin1Char('/');
    if (!QFile::exists(stage + "Shapes/ShapeOval.bmp") || !QFile::exists(stage + "Faces/Vessa.eff"))
        QSKIP("the staged installation data is not built");
    QVERIFY(copyTree(stage, t.installDir()));
    const QString photo = QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg");
    t.settings().setValue("FaceFile", t.path("Faces/Vessa.eff"));

    TFormMain main(t);
    TFormFaceExpert faceExpert(t, &main);
    TFormAddHair addHair(t, &main);
    TFormSaveHair saveHair(t, &main);
    TFormRotate rotate(t, &main);
    TMainForms forms;
    forms.FormFaceExpert = &faceExpert;
    forms.FormAddHair = &addHair;
    forms.FormSaveHair = &saveHair;
    forms.FormRotate = &rotate;
    main.setForms(forms);
    faceExpert.setMainFaceView(main.Makeup1);
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    shot("main-window");

    const QString saved = t.path("Faces/Grace-mine.mff");
    t.modal.enqueue([&](QDialog* dialog) {
        auto* f = qobject_cast<TFormFaceExpert*>(dialog);
        if (!f)
            return 0;
        f->move(main.width() + 10, 0);
        f->show();
        if (!QTest::qWaitForWindowExposed(f))
            return 0;
        shot("expert-prepared");

        t.dialogs.fileNames << photo;
        f->bOpen->click();
        shot("expert-opened");
        f->bZoomIn->click();
        shot("expert-halved");

        // Enlarge the frame (Ctrl+Left: one pixel on each side, proportion kept) until the
        // eyes lie as far apart as the oval face wants them, then move it (arrow keys) so the
        // left eye lands on its place.
        const double scale =
            (kFaceEyeRight.x() - kFaceEyeLeft.x()) / (kPhotoEyeRight.x() - kPhotoEyeLeft.x());
        const int width = qRound(600 * scale * 512 / 600);
        while (f->ImageFace->width() < width)
            QTest::keyClick(f->Edit1, Qt::Key_Left, Qt::ControlModifier);
        const double s = f->ImageFace->width() / 512.0;
        const QPoint shape = f->ImageShape->pos();
        const int dx =
            qRound(shape.x() + kFaceEyeLeft.x() - kPhotoEyeLeft.x() * s) - f->ImageFace->x();
        const int dy = qRound(shape.y() + kFaceEyeLeft.y() -
                              kPhotoEyeLeft.y() * f->ImageFace->height() / 600.0) -
                       f->ImageFace->y();
        for (int i = 0; i < qAbs(dx); ++i)
            QTest::keyClick(f->Edit1, dx < 0 ? Qt::Key_Left : Qt::Key_Right);
        for (int i = 0; i < qAbs(dy); ++i)
            QTest::keyClick(f->Edit1, dy < 0 ? Qt::Key_Up : Qt::Key_Down);
        shot("expert-placed");

        f->tbCarveAuto->click();
        shot("expert-carved");

        // Erase with the large eraser: along both sides of the face, and once across the
        // dark uniform, where the stroke shows.
        f->bBrush3->click();
        QWidget* view = f->Makeup1->viewport();
        drag(view, {{30, 150}, {32, 190}, {36, 230}, {44, 260}});
        drag(view, {{198, 150}, {196, 190}, {192, 230}, {184, 260}});
        drag(view, {{60, 295}, {90, 297}, {120, 297}, {150, 295}, {170, 293}});
        shot("expert-erased");

        t.dialogs.fileNames << t.path("Faces/Grace-mine.jpg");
        f->bSave->click();
        return f->result();
    });
    main.tbFaceExpert->trigger();

    QCOMPARE(faceExpert.FaceFileName, saved);
    QVERIFY(QFile::exists(saved));
    QVERIFY(t.dialogs.texts().contains("Use eraser tools to carve the ears preciseley"));
    QVERIFY(t.dialogs.texts().contains("Outline the make-up regions!"));
    QCOMPARE(main.FaceFileName, saved);
    QCOMPARE(main.PageControl1->currentWidget(), main.TabSheetMakeup);
    QVERIFY(main.bOutline->isChecked());
    QCOMPARE(main.Makeup1->Tool, uint8_t(mtOutline));
    shot("main-outline-mode");

    outline(*main.Makeup1, kEyeLeft);
    outline(*main.Makeup1, kEyeRight);
    outline(*main.Makeup1, kLips);
    shot("main-outlined");
    main.bOutline->click(); // up: the regions are written into the new face file

    TRegionRecord record{};
    QByteArray stream;
    QVERIFY(ReadFaceFile(saved, record, stream));
    for (int region = 0; region < 3; ++region) {
        qInfo("region %d: defined %d, %d points", region + 1, record.Regions[region].Defined,
              record.Regions[region].Count);
        QVERIFY(record.Regions[region].Defined != 0);
        QVERIFY(record.Regions[region].Count >= 7);
    }

    // Lipstick: the lips take the colour picked in the colour box.
    const QImage before = main.Makeup1->picture();
    main.bLipstick->click();
    const QRect strip = main.HSVBoxMakeup->hueStripRect();
    QTest::mouseClick(main.HSVBoxMakeup, Qt::LeftButton, {},
                      QPoint(strip.center().x(), strip.top() + 1));
    const QRect square = main.HSVBoxMakeup->squareRect();
    QTest::mouseClick(main.HSVBoxMakeup, Qt::LeftButton, {},
                      QPoint(square.right() - 2, square.top() + 2));
    main.Makeup1->setZoom(100);
    main.Makeup1->setOffsetX(0);
    main.Makeup1->setOffsetY(0);
    shot("main-lips-coloured");
    const QImage after = main.Makeup1->picture();
    QVERIFY(after.pixel(115, 216) != before.pixel(115, 216)); // inside the lips
    QCOMPARE(after.pixel(115, 110), before.pixel(115, 110));  // the forehead

    // A hairstyle from the same photograph: the expert beside the main window.
    const QString shortFolder = t.path("Short");
    QVERIFY(t.makeDir("Short"));
    const qsizetype hairstyles = QDir(shortFolder).entryList({"*.jpg"}, QDir::Files).size();
    main.tbHairExpert->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&addHair));
    addHair.move(main.width() + 10, 0);
    t.dialogs.fileNames << photo;
    addHair.bOpen->click();
    addHair.bZoomIn->click();
    shot("hair-expert-placed");
    t.modal.enqueue([](QDialog* dialog) {
        auto* category = qobject_cast<TFormSaveHair*>(dialog);
        if (!category)
            return 0;
        category->setItemIndex(0);
        category->BitBtn1->click();
        return dialog->result();
    });
    t.dialogs.answers << DialogService::No;
    addHair.bSave->click();
    QVERIFY(!addHair.isVisible());
    QCOMPARE(QDir(shortFolder).entryList({"*.jpg"}, QDir::Files).size(), hairstyles + 1);
    QCOMPARE(addHair.lastSavedFile(), HairstylePath(shortFolder, int(hairstyles)));
    QCOMPARE(QImage(addHair.lastSavedFile()).size(), QSize(228, 314));
    shot("hair-expert-saved");
    qInfo("screenshots in %s", qPrintable(m_shots));
}

QTEST_MAIN(TestFaceJourney)
#include "tst_facejourney_xvfb.moc"
