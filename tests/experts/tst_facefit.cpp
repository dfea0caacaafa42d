/*
 * Checks automatic face fitting at two levels. The reading of shape features files, the turning of
 * points and the computing of control bounds are tested on plain numbers, without the landmark
 * model. The remaining tests drive a complete expert form: a composed picture is opened or
 * prepared, Fit is clicked, and the control's picture and geometry are examined. Several of them
 * run the landmark detector a second time on the result, so the fit is judged by where the face
 * ended up and not by what the form reports. Tests that need the model go through a skip-or-fail
 * macro when its file is absent.
 */
#include "ExpertFixtures.h"
#include "ExpertPictures.h"
#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FormattingArea.h"
#include "ImageIO.h"
#include "OvalHead.h"
#include "PictureControl.h"
#include "PixelOps.h"
#include "TFormFaceExpert.h"
#include "TFormRotate.h"
#include "TFrameBox.h"
#include "TMakeup.h"
#include "TestSkips.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

using namespace ExpertFixtures;

namespace {

// Only tests that a file exists at the default path. It neither loads the model nor looks at the
// environment variable that missingModelDisablesTheButton sets.
bool modelPresent()
{
    return QFile::exists(QString::fromLatin1(FaceLandmarks::kDefaultModelPath));
}

// The portrait of the repository turned by Degrees and laid on a white canvas twice its size,
// off centre, as a photograph taken at a slant.
QImage slantedPhotograph(int degrees)
{
    QImage portrait(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg"));
    if (portrait.isNull())
        return {};
    const QImage turned =
        PixelOps::rotate(portrait.convertToFormat(QImage::Format_RGB32), degrees, true);
    // The turned portrait is w by h and the canvas 2w by 2h. Drawn at (w/3, h/2) it ends at 4w/3
    // and 3h/2, so no corner is cut off, and its centre lies at 5w/6, left of the canvas centre at
    // w.
    QImage canvas(turned.size() * 2, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(turned.width() / 3, turned.height() / 2, turned);
    // The painter must let go of the image before it is returned, because its destructor would run
    // only after the return value has been made.
    painter.end();
    return canvas;
}

// Two portraits side by side, the one on the right smaller, as a photograph of two people.
QImage twoPeople()
{
    const QImage portrait(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg"));
    if (portrait.isNull())
        return {};
    const QImage large = portrait.scaledToHeight(300, Qt::SmoothTransformation);
    const QImage small = portrait.scaledToHeight(230, Qt::SmoothTransformation);
    // The width is the sum of both portraits, so they touch without overlapping. The small one is
    // drawn 70 rows down, and 70 + 230 = 300 puts both on the same bottom edge.
    QImage canvas(large.width() + small.width(), 300, QImage::Format_RGB32);
    canvas.fill(QColor(40, 70, 120));
    QPainter painter(&canvas);
    painter.drawImage(0, 0, large);
    painter.drawImage(large.width(), 70, small);
    painter.end();
    return canvas;
}

// A mouse drag over a widget, with the presses and moves a hand makes.
void drag(QWidget* surface, QPoint from, QPoint to)
{
    // Each position is computed from the start and not from the previous step, so rounding does
    // not add up and the twelfth move lands exactly on the end point. From x 70 to x 150 the first
    // move goes to 70 + 80 / 12, rounded to 77.
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(surface, from + (to - from) * i / steps);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

// Sum of the absolute differences of red, green and blue: 0 for equal colours, 765 between black
// and white. Alpha is ignored.
int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// The member order matters. The form is given the context and the address of the landmarks, so it
// is declared last and therefore destroyed first, while both still exist.
struct Expert
{
    TestContext t;
    FaceLandmarks landmarks;
    std::unique_ptr<TFormFaceExpert> form;
};

// An expert over an install directory with every shape, shown, with the given landmarks
// loaded (or failed).
std::unique_ptr<Expert> makeExpert()
{
    // Held on the heap so that the addresses handed to the form stay the same when the fixture is
    // returned to the test.
    auto e = std::make_unique<Expert>();
    if (!writeAllShapes(e->t))
        qFatal("cannot write the shapes");
    e->form = std::make_unique<TFormFaceExpert>(e->t.context());
    e->form->setLandmarks(&e->landmarks);
    e->form->PrepareFace(filled(QSize(228, 314), QColor(30, 60, 90)));
    e->form->show();
    // Blocks until loading has ended, whether it succeeded or not, so a test never races the
    // loader. Callers learn the outcome from ready() or from the state of the button.
    e->landmarks.waitForLoaded();
    // The loaded signal arrives through the event loop; the handler is what it calls.
    e->form->UpdateFitFaceButton();
    return e;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table of rows for the slot of the same name. The tests share no members,
// and each one that needs a form makes its own.
class TestFaceFit : public QObject
{
    Q_OBJECT

private slots:
    void shapesExpectTheHeadDescriptionsFeatures();
    void shapeFeaturesFile_data();
    void shapeFeaturesFile();
    void rotatedPointFollowsTheTurn_data();
    void rotatedPointFollowsTheTurn();
    void fitBoundsPutsTheFeaturesOnTheTarget();
    void fitLevelsAndPlacesTheEyes_data();
    void fitLevelsAndPlacesTheEyes();
    void noFaceChangesNothing();
    void missingModelDisablesTheButton();
    void fitBoundsStayWithinTheImagingLimits_data();
    void fitBoundsStayWithinTheImagingLimits();
    void secondFitChangesNothing();
    void pictureTooLargeToTurnIsReducedFirst();
    void keepThePhotoThenMendByHand();
    void fitTakesTheFaceClicked();
};

void TestFaceFit::shapesExpectTheHeadDescriptionsFeatures()
{
    // The shapes are drawn to one head description; the features files beside them and the
    // expert's own copy must not drift from it.
    const QPointF left(OvalHead::kLeftEyeX, OvalHead::kEyeY);
    const QPointF right(OvalHead::kRightEyeX, OvalHead::kEyeY);
    const QPointF mouth(OvalHead::kCentreX, OvalHead::kMouthY);
    for (int shape = 1; shape <= 5; ++shape) {
        // The staged files are parsed directly and not through ShapeFeatures, which answers with
        // the defaults when a file is missing or malformed and would hide exactly the drift looked
        // for here.
        QFile file(ShapeFeaturesFile(QStringLiteral(LUMISAGE_STAGE_DIR), shape));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const std::optional<FaceFeatures> f = ParseShapeFeatures(QString::fromUtf8(file.readAll()));
        QVERIFY(f);
        QCOMPARE(f->LeftEye, left);
        QCOMPARE(f->RightEye, right);
        QCOMPARE(f->Mouth, mouth);
    }
    const FaceFeatures d = DefaultShapeFeatures();
    QCOMPARE(d.LeftEye, left);
    QCOMPARE(d.RightEye, right);
    QCOMPARE(d.Mouth, mouth);
    QCOMPARE(TFormFaceExpert::kFaceWidth, OvalHead::kWidth);
    QCOMPARE(TFormFaceExpert::kFaceHeight, OvalHead::kHeight);
}

// Every row marked false has a single defect, and one is enough for the whole file to be refused.
// The accepted row also covers a comment line, a blank line, leading spaces and a fractional
// coordinate.
void TestFaceFit::shapeFeaturesFile_data()
{
    QTest::addColumn<QString>("text"); // "-": no file
    QTest::addColumn<bool>("read");
    QTest::newRow("all three, with comments")
        << "# a longer face\n\nleft-eye = 88 162\nright-eye = 140 162.5\n  mouth = 114 216\n"
        << true;
    QTest::newRow("no file") << "-" << false;
    QTest::newRow("no mouth") << "left-eye = 88 162\nright-eye = 140 162\n" << false;
    QTest::newRow("eyes swapped") << "left-eye = 140 162\nright-eye = 88 162\nmouth = 114 216\n"
                                  << false;
    // The right eye's x of 240 lies beyond the 228 pixel width of a face picture.
    QTest::newRow("outside the picture")
        << "left-eye = 88 162\nright-eye = 240 162\nmouth = 114 216\n"
        << false;
    QTest::newRow("not numbers") << "left-eye = 88 x\nright-eye = 140 162\nmouth = 114 216\n"
                                 << false;
    QTest::newRow("no equals sign") << "left-eye 88 162\nright-eye = 140 162\nmouth = 114 216\n"
                                    << false;
}

// Each row's text becomes the features file of shape 3. When it is refused, all three points must
// be the defaults, including those whose own lines were readable. A half-read file would show,
// because the eyes in these texts are 52 apart and those of the default features 48.
void TestFaceFit::shapeFeaturesFile()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    TestContext t;
    QVERIFY(t.makeDir(QStringLiteral("Shapes")));
    if (text != QLatin1String("-"))
        QVERIFY(t.writeFile(QStringLiteral("Shapes/ShapeLong.txt"), text.toUtf8()));
    const FaceFeatures f = ShapeFeatures(t.installDir(), 3);
    const FaceFeatures expected =
        read ? FaceFeatures{QPointF(88, 162), QPointF(140, 162.5), QPointF(114, 216)}
             : DefaultShapeFeatures();
    QCOMPARE(f.LeftEye, expected.LeftEye);
    QCOMPARE(f.RightEye, expected.RightEye);
    QCOMPARE(f.Mouth, expected.Mouth);
    // Another shape has no file of its own here.
    QCOMPARE(ShapeFeatures(t.installDir(), 1).Mouth, DefaultShapeFeatures().Mouth);
}

// The pixels lie away from the centre (100, 60) of the 200 by 120 picture, so turning the wrong
// way puts them somewhere else. Only the row of 180 degrees cannot tell the two directions apart.
void TestFaceFit::rotatedPointFollowsTheTurn_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("+10") << 10 << QPoint(150, 20);
    QTest::newRow("-10") << -10 << QPoint(150, 20);
    QTest::newRow("+37") << 37 << QPoint(30, 90);
    QTest::newRow("-90") << -90 << QPoint(150, 20);
    QTest::newRow("+180") << 180 << QPoint(10, 70);
}

// Compares the point arithmetic with the real image rotation. One black pixel on white is turned,
// and the centre of the dark pixels found afterwards must agree with RotatedPoint.
void TestFaceFit::rotatedPointFollowsTheTurn()
{
    QFETCH(int, degrees);
    QFETCH(QPoint, pixel);
    QImage picture = filled(QSize(200, 120), Qt::white);
    picture.setPixel(pixel, qRgb(0, 0, 0));
    const QImage turned = PixelOps::rotate(picture, degrees, false);
    QPointF dark;
    int count = 0;
    for (int y = 0; y < turned.height(); ++y)
        for (int x = 0; x < turned.width(); ++x)
            if (qRed(turned.pixel(x, y)) < 128) {
                // Half a pixel is added to measure at pixel centres, as is done for the expected
                // point below. Without it on both sides the two would differ by a shift that
                // itself turns with the picture.
                dark += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
    // Must come before the division: a rotation that lost the pixel would leave a count of zero.
    QVERIFY(count > 0);
    dark /= count;
    // For 180 degrees, pixel (10, 70) has its centre at (10.5, 70.5) and should arrive at about
    // (189.5, 49.5). One pixel of tolerance is left for resampling.
    const QPointF expected =
        RotatedPoint(QPointF(pixel) + QPointF(0.5, 0.5), picture.size(), degrees);
    QVERIFY2(QLineF(dark, expected).length() <= 1.0,
             qPrintable(QStringLiteral("turned pixel at (%1, %2), expected (%3, %4)")
                            .arg(dark.x())
                            .arg(dark.y())
                            .arg(expected.x())
                            .arg(expected.y())));
}

void TestFaceFit::fitBoundsPutsTheFeaturesOnTheTarget()
{
    // A face twice the size of the shape's, its proportions those of the shape.
    const FaceFeatures target = DefaultShapeFeatures();
    // The eyes are 96 apart and the mouth 100 below them, against 48 and 50 in the shape. The
    // scale is therefore one half, and the 1000 by 800 picture needs a control of 500 by 400.
    const FaceFeatures face{QPointF(400, 300), QPointF(496, 300), QPointF(448, 400)};
    const QRect bounds = FitBounds(face, QSize(1000, 800), target);
    QCOMPARE(bounds.size(), QSize(500, 400));
    // Maps a picture point to where the stretched control shows it. The left eye's x of 400
    // becomes the left bound plus 200 and the right eye's 496 the left bound plus 248, which are
    // the 48 pixels wanted.
    auto place = [&](QPointF p) {
        return QPointF(bounds.left() + p.x() * bounds.width() / 1000.0,
                       bounds.top() + p.y() * bounds.height() / 800.0);
    };
    QVERIFY(QLineF(place(face.LeftEye), target.LeftEye).length() <= 0.5);
    QVERIFY(QLineF(place(face.RightEye), target.RightEye).length() <= 0.5);
    QVERIFY(QLineF(place(face.Mouth), target.Mouth).length() <= 0.5);
    // Features on one spot give no scale.
    QVERIFY(FitBounds({QPointF(5, 5), QPointF(5, 5), QPointF(5, 5)}, QSize(100, 100), target)
                .isEmpty());
}

// Both directions of tilt are covered. The last row moves the shape's features, with eyes only 44
// apart at height 166, so a fit that kept to the built-in defaults would not meet it.
void TestFaceFit::fitLevelsAndPlacesTheEyes_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("features"); // the shape's features file; empty: none
    QTest::newRow("turned +10, oval") << 10 << 1 << QString();
    QTest::newRow("turned -10, long") << -10 << 3 << QString();
    QTest::newRow("turned +10, long with its eyes lower")
        << 10 << 3 << QStringLiteral("left-eye = 92 166\nright-eye = 136 166\nmouth = 114 212\n");
}

void TestFaceFit::fitLevelsAndPlacesTheEyes()
{
    if (!modelPresent())
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    QFETCH(int, degrees);
    QFETCH(int, shape);
    QFETCH(QString, features);
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // Replaces the features file in this test's own install directory, before the shape is chosen
    // and the fit is started.
    if (!features.isEmpty())
        QVERIFY(e->t.writeFile(QStringLiteral("Shapes/ShapeLong.txt"), features.toUtf8()));
    QVERIFY(f.bFitFace->isEnabled());
    // The tool bar still has room for every button.
    QVERIFY(f.bClose->isVisible());
    QVERIFY(f.bClose->geometry().right() < f.ToolBar1->width());
    f.Oval1Click(shape);
    const QImage photo = slantedPhotograph(degrees);
    QVERIFY(!photo.isNull());
    QVERIFY(photo.save(e->t.path(QStringLiteral("photo.png"))));
    QVERIFY(f.OpenPhotograph(e->t.path(QStringLiteral("photo.png"))));

    f.bFitFace->click();
    // The fit must finish without a message and without opening a modal dialog, such as the one
    // for turning by hand.
    QCOMPARE(e->t.dialogs.calls.size(), 0);
    QCOMPARE(e->t.modal.shown.size(), 0);
    // The picture was turned back (it grew to the turned bounding box).
    QVERIFY(f.ImageFace->picture().size() != photo.size());

    // The face the expert would carve: its eyes on the shape's eye line, where the shape has
    // them.
    const QImage face = f.Panel3->cutOutUnderTemplate();
    // At this size a pixel of the cut-out is a unit of the shape's features, so detected points
    // can be compared with them without scaling.
    QCOMPARE(face.size(), QSize(228, 314));
    const std::optional<FaceDetection> found = e->landmarks.detect(face);
    QVERIFY(found);
    const FaceFeatures got = FeaturesFromLandmarks(found->Points);
    const FaceFeatures want = ShapeFeatures(f.InstallDir, shape);
    // Confirms that the row's own file was read. Otherwise ShapeFeatures could fall back to the
    // defaults and the row would test nothing new.
    if (!features.isEmpty())
        QCOMPARE(want.LeftEye, QPointF(92, 166));
    const double leftError = std::abs(got.LeftEye.y() - want.LeftEye.y());
    const double rightError = std::abs(got.RightEye.y() - want.RightEye.y());
    qInfo("eye line error: left %.2f px, right %.2f px; eye x %.1f / %.1f (shape %.0f / %.0f); "
          "mouth y %.1f (shape %.0f)",
          leftError, rightError, got.LeftEye.x(), got.RightEye.x(), want.LeftEye.x(),
          want.RightEye.x(), got.Mouth.y(), want.Mouth.y());
    // Checking each eye against the line also catches a remaining tilt. With eyes 48 apart, 10
    // degrees left over would put them about 8 pixels apart in height, while two errors of at most
    // 3 allow only 6. The sideways and mouth limits are wider because a real face need not have
    // the shape's proportions.
    QVERIFY(leftError <= 3.0);
    QVERIFY(rightError <= 3.0);
    QVERIFY(std::abs(got.LeftEye.x() - want.LeftEye.x()) <= 6.0);
    QVERIFY(std::abs(got.RightEye.x() - want.RightEye.x()) <= 6.0);
    QVERIFY(std::abs(got.Mouth.y() - want.Mouth.y()) <= 8.0);
}

void TestFaceFit::noFaceChangesNothing()
{
    if (!modelPresent())
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    QVERIFY(quarters(QSize(300, 200)).save(e->t.path(QStringLiteral("photo.png"))));
    QVERIFY(f.OpenPhotograph(e->t.path(QStringLiteral("photo.png"))));
    const QImage before = f.ImageFace->picture();
    const QRect bounds = f.ImageFace->geometry();
    // The handler is called directly to see its result: false means that nothing was fitted. The
    // picture and the control's geometry must then be as before, with a single message shown.
    QVERIFY(!f.bFitFaceClick());
    QCOMPARE(e->t.dialogs.texts(),
             QStringList{QStringLiteral("No face was found in the picture.")});
    QCOMPARE(f.ImageFace->picture(), before);
    QCOMPARE(f.ImageFace->geometry(), bounds);
}

void TestFaceFit::missingModelDisablesTheButton()
{
    // Has to be set before makeExpert, which creates the landmarks and waits for their loading to
    // end. It is removed straight afterwards so that later tests load the real model.
    qputenv("LUMISAGE_LANDMARK_MODEL", QFile::encodeName(QDir::tempPath() + "/no-such-model.dat"));
    auto e = makeExpert();
    qunsetenv("LUMISAGE_LANDMARK_MODEL");
    TFormFaceExpert& f = *e->form;
    QVERIFY(!e->landmarks.ready());
    QVERIFY(!f.bFitFace->isEnabled());
    QVERIFY(f.bFitFace->toolTip().startsWith(QStringLiteral("Fit the face automatically\n")));
    QVERIFY(f.bFitFace->toolTip().contains(e->landmarks.reason()));

    const QImage photo = slantedPhotograph(10);
    QVERIFY(!photo.isNull());
    QVERIFY(photo.save(e->t.path(QStringLiteral("photo.png"))));
    QVERIFY(f.OpenPhotograph(e->t.path(QStringLiteral("photo.png"))));
    const QRect bounds = f.ImageFace->geometry();
    // A click on a disabled button does nothing, so the handler is called itself. It must refuse
    // on its own, and silently, unlike the case where the model works but finds no face.
    QVERIFY(!f.bFitFaceClick());
    QCOMPARE(f.ImageFace->picture(), photo);
    QCOMPARE(f.ImageFace->geometry(), bounds);
    QCOMPARE(e->t.dialogs.calls.size(), 0);
    QCOMPARE(e->t.modal.shown.size(), 0);
}

void TestFaceFit::fitBoundsStayWithinTheImagingLimits_data()
{
    QTest::addColumn<QSizeF>("eyes"); // the eye distance and the eyes-to-mouth distance
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("fits");
    // Enlarging 2 pixels to the shape's 48 is a factor of 24, which would make the 1000 by 1000
    // picture 24000 by 24000.
    QTest::newRow("a face of a few pixels in a square")
        << QSizeF(2, 2) << QSize(1000, 1000) << false;
    // A factor of about 4.8 gives roughly 38400 by 480: not many pixels in all, but a side that is
    // too long.
    QTest::newRow("a small face in a long strip") << QSizeF(10, 10) << QSize(8000, 100) << false;
    QTest::newRow("a face the shape's size") << QSizeF(48, 50) << QSize(1000, 1000) << true;
    // A large picture is not refused for its own size. The factor of one tenth brings it down to
    // about 3000 by 300, and only the resulting bounds count.
    QTest::newRow("a large face") << QSizeF(480, 500) << QSize(30000, 3000) << true;
}

void TestFaceFit::fitBoundsStayWithinTheImagingLimits()
{
    // The frame's bounds become the working picture's control, which every carve resamples the
    // photograph to: never beyond the largest picture the program handles.
    QFETCH(QSizeF, eyes);
    QFETCH(QSize, picture);
    QFETCH(bool, fits);
    // Centres the eyes in the picture. For eyes 48 apart and a mouth 50 below in 1000 by 1000, the
    // points are (476, 500), (524, 500) and (500, 550).
    const QPointF left(picture.width() / 2.0 - eyes.width() / 2, picture.height() / 2.0);
    const FaceFeatures face{left, left + QPointF(eyes.width(), 0),
                            left + QPointF(eyes.width() / 2, eyes.height())};
    const QRect bounds = FitBounds(face, picture, DefaultShapeFeatures());
    // Empty bounds are how FitBounds refuses. The limits below apply only to bounds that were
    // granted.
    QCOMPARE(!bounds.isEmpty(), fits);
    if (bounds.isEmpty())
        return;
    QVERIFY(bounds.width() <= ImageIO::kMaxSide && bounds.height() <= ImageIO::kMaxSide);
    // Widened before multiplying, since the product of two long sides can exceed the range of int.
    QVERIFY(qint64(bounds.width()) * bounds.height() <= ImageIO::kMaxPixels);
}

void TestFaceFit::secondFitChangesNothing()
{
    if (!modelPresent())
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // The keys further down go to the application's focus widget, which exists only while a window
    // of the program is active.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const QImage photo = slantedPhotograph(10);
    QVERIFY(photo.save(e->t.path(QStringLiteral("photo.png"))));
    QVERIFY(f.OpenPhotograph(e->t.path(QStringLiteral("photo.png"))));
    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    QVERIFY(f.ImageFace->picture().size() != photo.size());
    const QImage fitted = f.ImageFace->picture();
    const QRect bounds = f.ImageFace->geometry();
    const EdgeRect frame = f.FrameBoxFormat->Frame.FrameRect;

    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    QCOMPARE(f.ImageFace->picture().size(), fitted.size());
    QCOMPARE(f.ImageFace->picture(), fitted);
    QCOMPARE(f.ImageFace->geometry(), bounds);
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect, frame);

    // Moved by hand and fitted again: back where the fit put it, not turned again.
    QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {},
                      QPoint(5, f.FrameBoxFormat->height() - 5));
    // Right moves the frame and Ctrl+Left resizes it, so the next fit has both position and size
    // to put back. The check after the keys makes sure they arrived, as the comparison would
    // otherwise prove nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(f.ImageFace->geometry() != bounds);
    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    // The picture must be identical, not merely similar: another turn would resample it and
    // enlarge its bounding box.
    QCOMPARE(f.ImageFace->picture(), fitted);
    QCOMPARE(f.ImageFace->geometry(), bounds);
    QCOMPARE(e->t.dialogs.calls.size(), 0);
}

void TestFaceFit::pictureTooLargeToTurnIsReducedFirst()
{
    // A photograph of 66 megapixels with the face turned 20 degrees: turned back whole it would
    // pass the largest picture the program handles, so it is reduced first, and the user is
    // told so.
    if (!modelPresent())
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    QImage photo(11000, 6000, QImage::Format_RGB32);
    {
        // The block ends the painter and frees the enlarged portrait before the fit, which needs
        // much memory of its own.
        QImage portrait(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg"));
        QVERIFY(!portrait.isNull());
        const QImage turned =
            PixelOps::rotate(portrait.convertToFormat(QImage::Format_RGB32), 20, true);
        const QImage large =
            turned.scaled(turned.size() * 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        photo.fill(Qt::white);
        QPainter painter(&photo);
        // The 512 by 600 portrait turned by 20 degrees is about 686 by 739. Eight times that is
        // about 5490 by 5910, which fits into the 6000 rows from x 3000 on.
        painter.drawImage(3000, 0, large);
    }
    // Keeps the premise of the test honest: turned whole, the picture would be about 12389 by
    // 9400, some 116 million pixels. If the limit were raised above that, this line would fail
    // instead of the test passing without any reduction.
    const QSize whole = RotatedSize(photo.size(), 20);
    QVERIFY(qint64(whole.width()) * whole.height() > ImageIO::kMaxPixels);
    f.PrepareFace(photo);
    // Drops the test's own hold on the picture, whose pixels take 264 MB at four bytes each.
    photo = QImage();

    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    const QImage& work = f.ImageFace->picture();
    qInfo("working picture %d x %d, control %d x %d", work.width(), work.height(),
          f.ImageFace->width(), f.ImageFace->height());
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 0);
    QCOMPARE(e->t.dialogs.count(DialogCall::Information), 1);
    const QString said = e->t.dialogs.texts().constFirst();
    QVERIFY2(said.contains(QStringLiteral("%1 × %2").arg(work.width()).arg(work.height())) ||
                 said.contains(QStringLiteral("reduced")),
             qPrintable(said));
    QVERIFY(work.width() <= ImageIO::kMaxSide && work.height() <= ImageIO::kMaxSide);
    QVERIFY(qint64(work.width()) * work.height() <= ImageIO::kMaxPixels);
    QVERIFY(work.size() != QSize(11000, 6000));
    // Levelled: the eyes lie on one row of the working picture.
    const std::optional<FaceDetection> found = e->landmarks.detect(work);
    QVERIFY(found);
    const double tilt = EyeLineTilt(FeaturesFromLandmarks(found->Points));
    qInfo("eye line after the fit: %.2f degrees", tilt);
    QVERIFY(std::abs(tilt) <= 3.0);
    // The control shows the face at the shape's size: within the limits, about the template.
    QVERIFY(f.ImageFace->width() <= ImageIO::kMaxSide &&
            f.ImageFace->height() <= ImageIO::kMaxSide);
    QVERIFY(f.ImageFace->geometry().intersects(f.ImageShape->geometry()));

    const QRect bounds = f.ImageFace->geometry();
    // An unchanged cache key shows that the image was neither replaced nor written to, without
    // comparing millions of pixels. The number is taken before the second fit, which must also
    // leave the message count at one.
    const qint64 key = work.cacheKey();
    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    QCOMPARE(f.ImageFace->picture().cacheKey(), key);
    QCOMPARE(f.ImageFace->geometry(), bounds);
    QCOMPARE(e->t.dialogs.calls.size(), 1);
}

void TestFaceFit::keepThePhotoThenMendByHand()
{
    if (!modelPresent())
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    const QImage photo = slantedPhotograph(8);
    QVERIFY(photo.save(e->t.path(QStringLiteral("photo.png"))));
    QVERIFY(f.OpenPhotograph(e->t.path(QStringLiteral("photo.png"))));
    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    QVERIFY(f.bKeepPhoto->isVisible());
    QVERIFY(f.bKeepPhoto->geometry().right() < f.ToolBar1->width());
    QVERIFY(f.tbCarveAuto->isVisible());

    QTest::mouseClick(f.bKeepPhoto, Qt::LeftButton);
    QCOMPARE(e->t.dialogs.calls.size(), 0);
    QVERIFY(f.Carved);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    // The photograph as it lies under the shape is the reference for every pixel check below. It
    // and the make-up picture share the size 228 by 314, so the same coordinates apply to both.
    const QImage placed = f.Panel3->cutOutUnderTemplate();
    const QImage kept = f.Makeup1->picture();
    QCOMPARE(kept.size(), QSize(228, 314));
    // No egg on white: beside the head, where a carve leaves white, the photograph's
    // background stays, and the face itself is the photograph's.
    for (const QPoint at : {QPoint(10, 120), QPoint(217, 120), QPoint(114, 180)})
        QVERIFY2(colourDistance(kept.pixel(at), placed.pixel(at)) < 12,
                 qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    // The hat above the forehead is gone.
    int changed = 0;
    // Samples 40 columns of one row above the forehead. More than 30 must differ clearly, which
    // leaves room for a few that happen to resemble the new colour.
    for (int x = 94; x < 134; ++x)
        changed += colourDistance(kept.pixel(x, 80), placed.pixel(x, 80)) > 40;
    QVERIFY2(changed > 30, qPrintable(QString::number(changed)));

    // A stroke of the largest eraser across the cheek, then the restore brush along the same
    // path: the photograph is back, and one undo takes the restoring off again.
    QWidget* surface = f.Makeup1->viewport();
    QTest::mouseClick(f.bBrush3, Qt::LeftButton);
    drag(surface, QPoint(70, 190), QPoint(150, 190));
    const QImage erased = f.Makeup1->picture();
    // Proves that the eraser really marked the cheek. Without this, the restore check could pass
    // on a picture that was never changed.
    QVERIFY(colourDistance(erased.pixel(110, 190), placed.pixel(110, 190)) > 60);
    QTest::mouseClick(f.bRestore, Qt::LeftButton);
    QVERIFY(f.restoring());
    drag(surface, QPoint(70, 190), QPoint(150, 190));
    const QImage mended = f.Makeup1->picture();
    // Seven points well inside the stroke must equal the photograph exactly, so restoring has to
    // bring back its pixels and not a blend with the erased colour.
    for (int x = 80; x <= 140; x += 10)
        QCOMPARE(mended.pixel(x, 190), placed.pixel(x, 190));
    // Away from the stroke nothing changed.
    QCOMPARE(mended.pixel(110, 260), erased.pixel(110, 260));
    // A single undo covers the whole drag, although it consisted of twelve moves, and leaves the
    // eraser stroke before it in place.
    QTest::mouseClick(f.ToolButton13, Qt::LeftButton);
    QCOMPARE(f.Makeup1->picture(), erased);
    // An eraser chosen again erases again.
    QTest::mouseClick(f.bBrush1, Qt::LeftButton);
    QVERIFY(!f.restoring());
    QVERIFY(!f.bRestore->isChecked());
}

void TestFaceFit::fitTakesTheFaceClicked()
{
    if (!modelPresent())
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    const QImage photo = twoPeople();
    QVERIFY(!photo.isNull());
    QVERIFY(photo.save(e->t.path(QStringLiteral("two.png"))));
    QVERIFY(f.OpenPhotograph(e->t.path(QStringLiteral("two.png"))));
    // Detected on the image that was saved. PNG loses nothing, so these positions hold for the
    // picture the form opened.
    const std::vector<FaceDetection> faces = e->landmarks.detectAll(photo);
    QCOMPARE(int(faces.size()), 2);

    // Clicks in the picture where each face lies, then Fit: the face clicked is fitted, the
    // smaller one too, and the hint says which of the two it was.
    const auto clickFace = [&](const FaceDetection& face) {
        // The control shows the picture stretched, so the face's centre is scaled by control size
        // over picture size. It then passes through global coordinates, because the click is sent
        // to the frame box and not to the picture control.
        const QSize picture = f.ImageFace->picture().size();
        const QPointF centre = QRectF(face.Face).center();
        const QPoint onControl(int(centre.x() * f.ImageFace->width() / picture.width()),
                               int(centre.y() * f.ImageFace->height() / picture.height()));
        const QPoint onBox = f.FrameBoxFormat->mapFromGlobal(f.ImageFace->mapToGlobal(onControl));
        // Inside the lambda a failed check leaves only the lambda. The test is still marked as
        // failed, but goes on without the click.
        QVERIFY(f.FrameBoxFormat->rect().contains(onBox));
        QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {}, onBox);
    };
    // The index counts from 0 and the hint from 1, so index 1 must read as face 2. This relies on
    // the form numbering the faces in the order detectAll returns them.
    const int smaller = faces[0].Face.width() < faces[1].Face.width() ? 0 : 1;
    clickFace(faces[size_t(smaller)]);
    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    QCOMPARE(e->t.dialogs.calls.size(), 0);
    QVERIFY2(f.Hint->text().contains(QStringLiteral("Face %1 of the 2").arg(smaller + 1)),
             qPrintable(f.Hint->text()));
    // The face under the shape is the smaller one: its eyes where the shape wants them.
    const std::optional<FaceDetection> under = e->landmarks.detect(f.Panel3->cutOutUnderTemplate());
    QVERIFY(under);
    const FaceFeatures got = FeaturesFromLandmarks(under->Points);
    QVERIFY(std::abs(got.LeftEye.y() - kShapeEyeY) <= 4.0);
    QVERIFY(std::abs(got.LeftEye.x() - kShapeLeftEyeX) <= 6.0);

    // Fitted again without a click, the face placed under the shape stays the one fitted:
    // it is not pulled back to the larger face.
    QTest::mouseClick(f.bFitFace, Qt::LeftButton);
    const std::optional<FaceDetection> still = e->landmarks.detect(f.Panel3->cutOutUnderTemplate());
    QVERIFY(still);
    QVERIFY(std::abs(FeaturesFromLandmarks(still->Points).LeftEye.x() - kShapeLeftEyeX) <= 6.0);
    QVERIFY(f.Hint->text().contains(QStringLiteral("Face %1 of the 2").arg(smaller + 1)));
}

// Creates the application object that widgets need before any test runs. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFaceFit)
#include "tst_facefit.moc"
