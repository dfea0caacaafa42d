// A face made from a photograph, in real windows on an X server: the face expert opens the
// portrait, fits it automatically, reloads and halves it, turns it in the rotation dialog,
// places it under the oval outline with the keys, carves it, erases, shrugs off a stray Esc,
// shows its help and saves; the main window then outlines the regions of the new face and
// colours its lips. The hairstyle expert then turns a photograph and moves its frame with the
// keys. Each stage is
// photographed from the screen into the folder LUMISAGE_SCREENSHOTS (default: screens/ beside
// this test program) for a person to look at.
#include "ExpertPictures.h"
#include "FaceFile.h"
#include "HelpWindow.h"
#include "HsvColorBox.h"
#include "HtmlHelpService.h"
#include "PictureControl.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"
#include "TMakeup.h"
#include "TestContext.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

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

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A press in a formatting area below the photograph, which gives its frame the keyboard.
void focusFrame(TFrameBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() - 5));
}

// What a modal run of the rotation dialog saw.
struct RotationSeen
{
    QRect frame;
    QWindow* over = nullptr;
};

// A modal run of the rotation dialog: shown, the angle typed, OK pressed.
ScriptedModalRunner::Script turnBy(const QString& angle, RotationSeen& seen,
                                   const std::function<void()>& shoot)
{
    return [angle, &seen, shoot](QDialog* dialog) {
        auto* rotate = qobject_cast<TFormRotate*>(dialog);
        if (!rotate)
            return 0;
        rotate->show();
        if (!QTest::qWaitForWindowExposed(rotate))
            return 0;
        seen.frame = rotate->frameGeometry();
        seen.over = rotate->windowHandle()->transientParent();
        QTest::keyClicks(rotate->Edit1, angle);
        shoot();
        QTest::mouseClick(rotate->BitBtn3, Qt::LeftButton);
        return rotate->result();
    };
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
    // The program's own help window, to see where it opens.
    HtmlHelpService help(t.installDir());
    t.context().help = &help;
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
    RotationSeen rotation;
    bool fitted = false;
    bool keyboardBack = false;
    bool escapeKept = false;
    QRect helpAt;
    QRect expertAt;
    t.modal.enqueue([&](QDialog* dialog) {
        auto* f = qobject_cast<TFormFaceExpert*>(dialog);
        if (!f)
            return 0;
        f->move(main.width() + 10, 0);
        f->show();
        if (!QTest::qWaitForWindowExposed(f))
            return 0;
        f->activateWindow();
        (void)QTest::qWaitForWindowActive(f);
        shot("expert-prepared");

        t.dialogs.fileNames << photo;
        click(f->bOpen);
        shot("expert-opened");

        // Fitted automatically once the landmarks have loaded; then the photograph is opened
        // again (Ctrl+O) and placed by hand.
        if (QTest::qWaitFor([f] { return f->bFitFace->isEnabled(); }, 120000)) {
            const QRect before = f->ImageFace->geometry();
            click(f->bFitFace);
            fitted = f->ImageFace->geometry() != before;
            shot("expert-fitted");
            focusFrame(f->FrameBoxFormat);
            t.dialogs.fileNames << photo;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        }
        click(f->bZoomIn);
        shot("expert-halved");

        // The rotation dialog opens over the expert; after it the keys still reach the frame.
        focusFrame(f->FrameBoxFormat);
        t.modal.enqueue(turnBy(QStringLiteral("0"), rotation, [&] { shot("expert-rotation"); }));
        click(f->bRotate);
        (void)QTest::qWaitForWindowActive(f);
        keyboardBack = QApplication::focusWidget() == f->Edit1;

        // Enlarge the frame (Ctrl+Left: one pixel on each side, proportion kept) until the
        // eyes lie as far apart as the oval face wants them, then move it (arrow keys) so the
        // left eye lands on its place.
        const double scale =
            (kFaceEyeRight.x() - kFaceEyeLeft.x()) / (kPhotoEyeRight.x() - kPhotoEyeLeft.x());
        const int width = qRound(600 * scale * 512 / 600);
        while (f->ImageFace->width() < width && QApplication::focusWidget() == f->Edit1)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier);
        const double s = f->ImageFace->width() / 512.0;
        const QPoint shape = f->ImageShape->pos();
        const int dx =
            qRound(shape.x() + kFaceEyeLeft.x() - kPhotoEyeLeft.x() * s) - f->ImageFace->x();
        const int dy = qRound(shape.y() + kFaceEyeLeft.y() -
                              kPhotoEyeLeft.y() * f->ImageFace->height() / 600.0) -
                       f->ImageFace->y();
        for (int i = 0; i < qAbs(dx); ++i)
            QTest::keyClick(QApplication::focusWidget(), dx < 0 ? Qt::Key_Left : Qt::Key_Right);
        for (int i = 0; i < qAbs(dy); ++i)
            QTest::keyClick(QApplication::focusWidget(), dy < 0 ? Qt::Key_Up : Qt::Key_Down);
        shot("expert-placed");

        click(f->tbCarveAuto);
        shot("expert-carved");

        // Erase with the large eraser: along both sides of the face, and once across the
        // dark uniform, where the stroke shows.
        click(f->bBrush3);
        QWidget* view = f->Makeup1->viewport();
        drag(view, {{30, 150}, {32, 190}, {36, 230}, {44, 260}});
        drag(view, {{198, 150}, {196, 190}, {192, 230}, {184, 260}});
        drag(view, {{60, 295}, {90, 297}, {120, 297}, {150, 295}, {170, 293}});
        shot("expert-erased");

        // A stray Esc keeps the erased face.
        const QImage erased = f->Makeup1->picture();
        f->Makeup1->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        escapeKept = f->isVisible() && f->Makeup1->picture() == erased;

        // Help opens beside the expert, all of it on the screen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        if (help.window() && QTest::qWaitForWindowExposed(help.window())) {
            helpAt = help.window()->frameGeometry();
            expertAt = f->frameGeometry();
            shot("expert-help");
            help.window()->close();
        }

        t.dialogs.fileNames << t.path("Faces/Grace-mine.jpg");
        click(f->bSave);
        return f->result();
    });
    main.tbFaceExpert->trigger();

    QCOMPARE(faceExpert.FaceFileName, saved);
    QVERIFY(QFile::exists(saved));
    if (!fitted)
        qInfo("the landmark model did not load: the face was not fitted automatically");
    QVERIFY((rotation.frame.center() - faceExpert.frameGeometry().center()).manhattanLength() <= 4);
    QCOMPARE(rotation.over, faceExpert.windowHandle());
    QVERIFY(keyboardBack);
    QVERIFY(escapeKept);
    const QRect screen = faceExpert.screen()->availableGeometry();
    QVERIFY(helpAt.isValid());
    QVERIFY(screen.contains(helpAt));
    QVERIFY(!helpAt.intersects(expertAt));
    QVERIFY(t.dialogs.texts().contains("Use eraser tools to carve the ears preciseley"));
    QVERIFY(t.dialogs.texts().contains("Outline the make-up regions!"));
    QCOMPARE(main.FaceFileName, saved);
    QCOMPARE(main.PageControl1->currentWidget(), main.TabSheetMakeup);
    QVERIFY(main.MakeupPage1->bOutline->isChecked());
    QCOMPARE(main.Makeup1->Tool, uint8_t(mtOutline));
    shot("main-outline-mode");

    outline(*main.Makeup1, kEyeLeft);
    outline(*main.Makeup1, kEyeRight);
    outline(*main.Makeup1, kLips);
    shot("main-outlined");
    main.MakeupPage1->bOutline->click(); // up: the regions are written into the new face file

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
    main.MakeupPage1->bLipstick->click();
    const QRect strip = main.MakeupPage1->HSVBoxMakeup->hueStripRect();
    QTest::mouseClick(main.MakeupPage1->HSVBoxMakeup, Qt::LeftButton, {},
                      QPoint(strip.center().x(), strip.top() + 1));
    const QRect square = main.MakeupPage1->HSVBoxMakeup->squareRect();
    QTest::mouseClick(main.MakeupPage1->HSVBoxMakeup, Qt::LeftButton, {},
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
    QVERIFY(QTest::qWaitForWindowActive(&addHair));
    t.dialogs.fileNames << photo;
    click(addHair.bOpen);
    click(addHair.bZoomIn);
    // Turned a quarter: the dialog lies over the expert, and the arrow keys move the expert's
    // frame afterwards, not the catalogue's selection behind it.
    focusFrame(addHair.FrameBoxFormat);
    RotationSeen hairRotation;
    t.modal.enqueue(turnBy(QStringLiteral("90"), hairRotation, [&] { shot("hair-rotation"); }));
    const QSize unturned = addHair.ImageFace->picture().size();
    click(addHair.bRotate);
    QCOMPARE(addHair.ImageFace->picture().size(), unturned.transposed());
    QVERIFY((hairRotation.frame.center() - addHair.frameGeometry().center()).manhattanLength() <=
            4);
    QCOMPARE(hairRotation.over, addHair.windowHandle());
    QVERIFY(QTest::qWaitForWindowActive(&addHair));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(addHair.Edit1));
    const EdgeRect hairFrame = addHair.FrameBoxFormat->Frame.FrameRect;
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(addHair.FrameBoxFormat->Frame.FrameRect.Left, hairFrame.Left + 5);
    QCOMPARE(addHair.FrameBoxFormat->Frame.FrameRect.Top, hairFrame.Top + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(addHair.isVisible());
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
    click(addHair.bSave);
    QVERIFY(!addHair.isVisible());
    QCOMPARE(QDir(shortFolder).entryList({"*.jpg"}, QDir::Files).size(), hairstyles + 1);
    QCOMPARE(addHair.lastSavedFile(), HairstylePath(shortFolder, int(hairstyles)));
    QCOMPARE(QImage(addHair.lastSavedFile()).size(), QSize(228, 314));
    shot("hair-expert-saved");
    qInfo("screenshots in %s", qPrintable(m_shots));
}

QTEST_MAIN(TestFaceJourney)
#include "tst_facejourney_xvfb.moc"
