/*
 * Presses the buttons of a face expert form and checks the pictures, tabs, flags and recorded
 * dialogs that result. A photograph goes in through makeExpert or PrepareFace and is held by
 * ImageFace; a carve combines it with the oval mask into the picture of Makeup1, where the erasers
 * work and from which bSave writes a file. The expected pixels rely on fixtures with flat colours:
 * a one-colour photograph and a mask whose right half is grey. The test class has no fields, so
 * each test sets up its own form. File names and answers for the dialogs are queued before the
 * click that uses them, and messages from an earlier carve are cleared where a test counts or
 * reads later ones.
 */
#include "ExpertFixtures.h"
#include "ExpertIcons.h"
#include "ExpertPictures.h"
#include "FaceExpertFixture.h"
#include "FaceFile.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "TFormFaceExpert.h"
#include "TFormRotate.h"
#include "TFrameBox.h"
#include "TMakeup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace ExpertFixtures;
using namespace FaceExpertFixture;

// The face expert's work on the face: carving it under the shape, the erasers and their undo, and
// saving the face file.
class TestFaceExpertCarve : public QObject
{
    Q_OBJECT

private slots:
    void tabChangesNeedACarve();
    void automaticCarve();
    void photographSmallerThanTemplateLeavesWhite();
    void smallTemplateLeavesTheRestOfTheFace();
    void carveBakesInTheStretchedLook();
    void missingMaskKeepsTheCutOut();
    void nothingToCarveWithoutAWorkingPicture();
    void manualCarve();
    void manualCarveWithoutWorkingPicture();
    void erasersAndOneLevelUndo();
    void erasersKeepColourAndIntensity();
    // Qt Test pairs a slot with the one of the same name plus _data, and runs save once for each
    // row added there. Renaming one without the other breaks the pair.
    void save_data();
    void save();
    void saveFailureKeepsTheWindowOpen();
    void carveRefusesAPictureTooLargeToResample_data();
    void carveRefusesAPictureTooLargeToResample();
};

void TestFaceExpertCarve::tabChangesNeedACarve()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // The second tab has a place in the tab bar though it carries no text. Without a valid
    // rectangle the refused clicks below would prove nothing, since they would not land on a tab.
    QVERIFY(f.PageControl1->tabBar()->tabRect(1).isValid());
    QVERIFY(f.PageControl1->tabText(1).isEmpty());

    clickTab(f, 1);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);

    f.tbCarveAuto->click();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    QVERIFY(f.Carved);

    // Going back to the formatting tab drops the carve, so the next click on tab 1 is refused just
    // like the first one.
    clickTab(f, 0);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);

    clickTab(f, 1);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);

    f.bCutByHand->click();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    QVERIFY(f.Carved);

    // A new showing starts on the formatting tab, closed to the user until the next carve.
    f.hide();
    f.show();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);
    clickTab(f, 1);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
}

void TestFaceExpertCarve::automaticCarve()
{
    // The photograph has the size of the template, 228 x 314, so no white is left at its edges.
    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();

    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.size(), QSize(228, 314));
    // The working picture was laid exactly on the template: left half photograph, right half
    // the mask's grey.
    QCOMPARE(face.pixel(10, 10), qRgb(200, 10, 10));
    // The mask changes at half the width, 228 / 2 = 114: column 113 is the last of the photograph
    // and column 114 the first grey one.
    QCOMPARE(face.pixel(113, 300), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(114, 0), qRgb(128, 128, 128));
    QCOMPARE(face.pixel(227, 313), qRgb(128, 128, 128));
    // The carve also sets the undo copy, so an undo straight after it cannot bring back an earlier
    // picture.
    QCOMPARE(f.Makeup1->undoCopy(), face);
    // The whole list is compared, so an extra message would fail the test as much as a missing
    // one.
    QCOMPARE(e->t.dialogs.texts(),
             QStringList{QStringLiteral("Use eraser tools to carve the ears preciseley")});
    QCOMPARE(e->t.dialogs.calls.constFirst().kind, DialogCall::Information);
}

void TestFaceExpertCarve::photographSmallerThanTemplateLeavesWhite()
{
    // The photograph fills columns 0 to 49 and rows 0 to 39. Pixels (50, 39) and (49, 40) are the
    // first ones past its right and lower edges and must be white, not the blue set beforehand. At
    // (200, 300) the mask's grey shows even though the photograph does not reach there.
    auto e = makeExpert(QSize(50, 40), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    // Something other than white in the face picture before the carve.
    f.Makeup1->setPicture(filled(QSize(228, 314), QColor(0, 0, 99)));
    f.tbCarveAuto->click();
    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.pixel(0, 0), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(49, 39), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(50, 39), qRgb(255, 255, 255));
    QCOMPARE(face.pixel(49, 40), qRgb(255, 255, 255));
    QCOMPARE(face.pixel(100, 300), qRgb(255, 255, 255));
    QCOMPARE(face.pixel(200, 300), qRgb(128, 128, 128));
}

void TestFaceExpertCarve::smallTemplateLeavesTheRestOfTheFace()
{
    // With a template of 100 x 120 the mask turns grey at column 50, so (60, 10) is grey. Column
    // 100 and row 120 are the first outside the template and keep the blue; the face picture is
    // not shrunk to the template.
    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10), QSize(100, 120));
    TFormFaceExpert& f = *e->form;
    f.Makeup1->setPicture(filled(QSize(228, 314), QColor(0, 0, 99)));
    f.tbCarveAuto->click();
    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.size(), QSize(228, 314));
    QCOMPARE(face.pixel(10, 10), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(60, 10), qRgb(128, 128, 128));
    QCOMPARE(face.pixel(100, 10), qRgb(0, 0, 99));
    QCOMPARE(face.pixel(10, 120), qRgb(0, 0, 99));
    QCOMPARE(face.pixel(227, 313), qRgb(0, 0, 99));
}

void TestFaceExpertCarve::carveBakesInTheStretchedLook()
{
    // A photograph with a left red and a right blue half, stretched to twice its width.
    QImage photo = filled(QSize(60, 100), QColor(200, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 30; x < 60; ++x)
            photo.setPixel(x, y, qRgb(0, 0, 200));
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // Replaces the photograph that makeExpert supplied, so the geometry below follows from 60 x
    // 100.
    f.PrepareFace(photo);
    // The frame grows by 30 on both sides, 60 + 2 * 30 = 120, and the picture inside is 2 pixels
    // smaller each way: 118 x 98.
    f.FrameBoxFormat->Stretch(30, 0); // frame 120 wide, picture 118 wide at x = 104
    QCOMPARE(f.ImageFace->geometry(), QRect(104, 34, 118, 98));
    f.tbCarveAuto->click();
    // The carve resamples the working picture itself to the size it is shown at; it was 60 x 100
    // before.
    QCOMPARE(f.ImageFace->picture().size(), QSize(118, 98));
    const QImage face = f.Makeup1->picture();
    // The template starts at x = 133: 29 columns into the picture, still in the red half
    // (which now spans 59 columns), up to x = 59 + 104 - 133 = 30 in face pixels.
    QVERIFY(qRed(face.pixel(5, 20)) >= 198 && qBlue(face.pixel(5, 20)) <= 2);
    // Face column 40 is picture column 40 + 29 = 69, past the 59 red columns. The picture ends at
    // face column 118 - 29 = 89, so column 100 is white, and it still lies left of the grey that
    // starts at 114. The colour limits are loose because resampling may shift values slightly.
    QVERIFY(qBlue(face.pixel(40, 20)) > 190);
    QCOMPARE(face.pixel(100, 20), qRgb(255, 255, 255));
}

void TestFaceExpertCarve::missingMaskKeepsTheCutOut()
{
    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    // The mask is removed after the form exists, so the failure comes when the carve needs the
    // file. Checking the result of remove also proves that the file was there.
    QVERIFY(QFile::remove(e->t.path("Shapes/MaskGrayOval.bmp")));
    f.tbCarveAuto->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(e->t.dialogs.texts().constFirst().contains("MaskGrayOval.bmp"));
    // The cut-out stays in the face picture without any grey, but it does not count as a carve:
    // the tab and the flag stay as they were.
    QCOMPARE(f.Makeup1->picture(), filled(QSize(228, 314), QColor(200, 10, 10)));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);
}

void TestFaceExpertCarve::nothingToCarveWithoutAWorkingPicture()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // A null image takes the working picture away. The four buttons pressed below must then do
    // nothing at all: no message, no modal window and no change to the face picture.
    f.PrepareFace(QImage());
    const QImage before = f.Makeup1->picture();
    f.tbCarveAuto->click();
    f.bZoomIn->click();
    f.bRotate->click();
    f.bUndo->click();
    QCOMPARE(f.Makeup1->picture(), before);
    QVERIFY(!f.Carved);
    QVERIFY(e->t.dialogs.calls.isEmpty());
    QVERIFY(e->t.modal.shown.isEmpty());
    QVERIFY(f.ImageFace->picture().isNull());
}

void TestFaceExpertCarve::manualCarve()
{
    // The context is built by hand because the mask must have its odd size before the form is
    // used. It is declared before the form, so the form is destroyed first. The mask is saved
    // after writeAllShapes so that the 200 x 320 version is the one that remains.
    TestContext t;
    QVERIFY(writeAllShapes(t));
    // The oval mask is 200 x 320: the face picture takes its size.
    QVERIFY(maskPicture(QSize(200, 320)).save(t.path("Shapes/MaskGrayOval.bmp"), "BMP"));
    TFormFaceExpert f(t);
    f.PrepareFace(filled(QSize(228, 314), QColor(200, 10, 10)));
    f.show();
    // Size 20 is chosen so that the size 10 found after the carve must come from the carve and not
    // from the earlier state.
    f.bBrush3->click();
    QCOMPARE(f.Makeup1->AirBrush.Size, 20);

    f.bCutByHand->click();
    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.size(), QSize(200, 320));
    // The region around (0, 310) of the mask is outlined: its left half.
    QVERIFY(f.Makeup1->hasSelection());
    const QImage selection = f.Makeup1->selection();
    // The mask 0xFFFFFF drops the alpha byte, so a pixel counts as selected when its colour is not
    // black.
    QVERIFY((selection.pixel(0, 310) & 0xFFFFFF) != 0);
    int selected = 0;
    for (int y = 0; y < selection.height(); ++y)
        for (int x = 0; x < selection.width(); ++x)
            if ((selection.pixel(x, y) & 0xFFFFFF) != 0) {
                ++selected;
                if (x >= 100)
                    QFAIL("selected beyond the mask's region");
            }
    // Columns 0 to 99 over 320 rows make 32000 pixels. As the loop has already ruled out columns
    // from 100 on, this count can be reached only if the whole left half is selected.
    QCOMPARE(selected, 100 * 320);
    // The photograph covers the mask where the template lies; below it the mask stays.
    QCOMPARE(face.pixel(150, 100), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(150, 316), qRgb(128, 128, 128));
    QCOMPARE(f.Makeup1->undoCopy(), face);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    QVERIFY(f.Carved);
    QVERIFY(t.dialogs.calls.isEmpty());
    // The eraser is set again.
    QCOMPARE(f.Makeup1->AirBrush.Size, 10);
    QCOMPARE(f.Makeup1->AirBrush.Intensity, 50);
    QCOMPARE(f.Makeup1->AirBrush.Color, MakeColorValue(254, 255, 255));
    QCOMPARE(f.Makeup1->Tool, uint8_t(mtAirbrush));
}

void TestFaceExpertCarve::manualCarveWithoutWorkingPicture()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    f.PrepareFace(QImage());
    // The mask is put into the face picture even when there is no photograph to carve, unlike with
    // the automatic button, which leaves the picture alone.
    f.bCutByHand->click();
    // The mask is in the view, outlined, but nothing was carved.
    QCOMPARE(f.Makeup1->picture(), maskPicture(QSize(228, 314)));
    QVERIFY(f.Makeup1->hasSelection());
    QVERIFY(!f.Carved);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
}

void TestFaceExpertCarve::erasersAndOneLevelUndo()
{
    // A dark photograph is needed because the erasers paint in a nearly white colour, which would
    // hardly show on a light one.
    auto e = makeExpert(QSize(228, 314), QColor(20, 20, 20));
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();
    const QImage carved = f.Makeup1->picture();

    f.bBrush2->click();
    stroke(*f.Makeup1, QPoint(20, 40), QPoint(60, 40));
    const QImage afterFirst = f.Makeup1->picture();
    QVERIFY(afterFirst != carved);
    // Erasing lightens the dark photograph.
    QVERIFY(qRed(afterFirst.pixel(40, 40)) > 100);

    // The second stroke runs 160 rows below the first, so the two do not touch and undoing one
    // cannot be mistaken for undoing both.
    stroke(*f.Makeup1, QPoint(20, 200), QPoint(60, 200));
    QVERIFY(f.Makeup1->picture() != afterFirst);

    f.ToolButton13->click();
    QCOMPARE(f.Makeup1->picture(), afterFirst);
    // There is one level of undo: a second press neither goes back to the carved picture nor
    // brings the second stroke back.
    f.ToolButton13->click();
    QCOMPARE(f.Makeup1->picture(), afterFirst);

    // Undo right after a carve gives the carved picture.
    f.tbCarveAuto->click();
    e->t.dialogs.clear();
    f.ToolButton13->click();
    QCOMPARE(f.Makeup1->picture(), carved);
}

void TestFaceExpertCarve::erasersKeepColourAndIntensity()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    const struct
    {
        QToolButton* button;
        int size;
        int cursor;
    } erasers[] = {{f.bBrush1, 5, 101}, {f.bBrush2, 10, 102}, {f.bBrush3, 20, 103}};
    // 70 differs from the 50 that a showing sets, so an eraser button that reset the intensity
    // would be noticed.
    f.Makeup1->SetBrushIntensity(70);
    for (const auto& eraser : erasers) {
        eraser.button->click();
        QCOMPARE(f.Makeup1->AirBrush.Size, eraser.size);
        QCOMPARE(f.Makeup1->AirBrush.Intensity, 70);
        QCOMPARE(f.Makeup1->AirBrush.Color, MakeColorValue(254, 255, 255));
        QVERIFY(e->t.cursors.contains(eraser.cursor));
        QCOMPARE(f.Makeup1->viewport()->cursor().pixmap().toImage(),
                 e->t.cursors.cursor(eraser.cursor).pixmap().toImage());
    }
    // A new showing sets size 10 again but keeps the cursor of the last eraser.
    f.hide();
    f.show();
    // The loop ended with the third eraser, so size 20 and intensity 70 were in force before the
    // form was hidden. Both go back to their starting values while cursor 103 stays.
    QCOMPARE(f.Makeup1->AirBrush.Size, 10);
    QCOMPARE(f.Makeup1->AirBrush.Intensity, 50);
    QCOMPARE(f.Makeup1->viewport()->cursor().pixmap().toImage(),
             e->t.cursors.cursor(103).pixmap().toImage());
}

void TestFaceExpertCarve::save_data()
{
    QTest::addColumn<QStringList>("existing"); // files in Faces before the save
    QTest::addColumn<QStringList>("typed");    // names given to the save dialog, "" cancels
    QTest::addColumn<QList<int>>("answers");   // to the replace question
    QTest::addColumn<QString>("written");      // the face file written, "" for none
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("saveDialogs");

    using A = DialogService;
    // The name is turned into anna.mff before the check for an existing file. The anna.jpg already
    // there is no obstacle, so no question is asked.
    QTest::newRow("jpg replaced") << QStringList{"anna.jpg"} << QStringList{"anna.jpg"}
                                  << QList<int>{} << "anna.mff" << 0 << 1;
    QTest::newRow("none added") << QStringList{} << QStringList{"anna"} << QList<int>{}
                                << "anna.mff" << 0 << 1;
    QTest::newRow("replace yes") << QStringList{"anna.mff"} << QStringList{"anna.mff"}
                                 << QList<int>{A::Yes} << "anna.mff" << 1 << 1;
    QTest::newRow("replace no, then another name")
        << QStringList{"anna.mff"} << QStringList{"anna.png", "bert"} << QList<int>{A::No}
        << "bert.mff" << 1 << 2;
    // The empty second name cancels the dialog that comes up again after the answer No.
    QTest::newRow("replace no, then cancel")
        << QStringList{"anna.mff"} << QStringList{"anna", ""} << QList<int>{A::No} << "" << 1 << 2;
    // Cancel ends the save at once, while No leads to a second save dialog.
    QTest::newRow("replace cancel")
        << QStringList{"anna.mff"} << QStringList{"anna"} << QList<int>{A::Cancel} << "" << 1 << 1;
    QTest::newRow("dialog cancelled")
        << QStringList{} << QStringList{""} << QList<int>{} << "" << 0 << 1;
    // Names the user could not see or tell apart again are refused, and asked for again.
    QTest::newRow("blank name refused")
        << QStringList{} << QStringList{"   ", "anna"} << QList<int>{} << "anna.mff" << 0 << 2;
    // Blanks before the extension do not make a name. The empty entry then cancels the repeated
    // dialog, so nothing is written.
    QTest::newRow("blank name with extension refused")
        << QStringList{} << QStringList{"   .mff", ""} << QList<int>{} << "" << 0 << 2;
    QTest::newRow("dot name refused")
        << QStringList{} << QStringList{".jpg", ""} << QList<int>{} << "" << 0 << 2;
    QTest::newRow("hidden name refused") << QStringList{} << QStringList{".anna.mff", "anna"}
                                         << QList<int>{} << "anna.mff" << 0 << 2;
}

void TestFaceExpertCarve::save()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, answers);
    QFETCH(QString, written);
    QFETCH(int, questions);
    QFETCH(int, saveDialogs);

    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();
    // The carve has left its own Information message, which would otherwise be counted among the
    // refused names below.
    e->t.dialogs.clear();
    QVERIFY(e->t.makeDir("Faces"));
    for (const QString& name : existing)
        QVERIFY(e->t.writeFile("Faces/" + name, "old"));
    const QString faces = e->t.path("Faces") + QDir::separator();
    // An empty entry becomes a null string, which stands for a cancelled dialog; the others become
    // full paths in Faces.
    for (const QString& name : typed)
        e->t.dialogs.fileNames << (name.isEmpty() ? QString() : faces + name);
    for (int a : answers)
        e->t.dialogs.answers << DialogService::Answer(a);

    f.bSave->click();

    QCOMPARE(e->t.dialogs.count(DialogCall::SaveFile), saveDialogs);
    QCOMPARE(e->t.dialogs.count(DialogCall::WarningYesNoCancel), questions);
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 0);
    // A refused name is said, once for each.
    int refused = 0;
    // Adds one for each typed name that is blank or starts with a dot once trimmed. For "   " and
    // "anna" that gives 1. An empty entry is a cancel and does not count.
    for (const QString& name : typed)
        refused += !name.isEmpty() && (name.trimmed().startsWith('.') || name.trimmed().isEmpty());
    QCOMPARE(e->t.dialogs.count(DialogCall::Information), refused);
    // Nothing hidden or blank was written.
    const QStringList inFaces = QDir(faces).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : inFaces)
        QVERIFY2(!name.startsWith('.') && !name.trimmed().startsWith('.'), qPrintable(name));
    for (const DialogCall& call : e->t.dialogs.calls) {
        if (call.kind == DialogCall::SaveFile)
            QCOMPARE(QDir(call.initialDir).absolutePath(), QDir(faces).absolutePath());
        if (call.kind == DialogCall::WarningYesNoCancel)
            QCOMPARE(call.text, QStringLiteral("Do you want to replace existing file?"));
    }
    // Files the user typed but did not choose to replace are untouched.
    for (const QString& name : existing) {
        QFile file(faces + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file that was replaced by consent is exempt. When nothing was written, the right
        // side is just the folder, which matches no file, so all existing files must still hold
        // "old".
        if (faces + name != faces + written)
            QCOMPARE(file.readAll(), QByteArray("old"));
    }
    if (written.isEmpty()) {
        QVERIFY(f.isVisible());
        QVERIFY(f.result() != 1);
        // The count covers hidden files too, so a stray file left by an abandoned save would show
        // here.
        QCOMPARE(QDir(faces).entryList(QDir::Files | QDir::Hidden).size(), existing.size());
        return;
    }
    QCOMPARE(f.result(), 1);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.FaceFileName, faces + written);
    TRegionRecord record{};
    QByteArray stream;
    QVERIFY(ReadFaceFile(f.FaceFileName, record, stream));
    // FF D8 are the two bytes that begin a JPEG stream.
    QVERIFY(stream.startsWith("\xFF\xD8"));
    const ImageIO::DecodeResult picture = ImageIO::decode(stream);
    QCOMPARE(picture.image.size(), QSize(228, 314));
    const QRgb p = picture.image.pixel(10, 10);
    // JPEG is lossy, so each channel may be off by up to 2; red may read 198 to 202.
    QVERIFY(qAbs(qRed(p) - 200) <= 2 && qAbs(qGreen(p) - 10) <= 2 && qAbs(qBlue(p) - 10) <= 2);
}

void TestFaceExpertCarve::saveFailureKeepsTheWindowOpen()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();
    e->t.dialogs.clear();
    // The folder does not exist, so the file cannot be created. The name is given as .jpg, but the
    // error must name anna.mff, the file the form tried to write.
    e->t.dialogs.fileNames << e->t.path("Faces/missing/folder/anna.jpg");
    f.bSave->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(e->t.dialogs.texts().constFirst().contains("anna.mff"));
    QVERIFY(f.isVisible());
    QVERIFY(f.result() != 1);
    // The form stays on the makeup tab, where the user can save again under another name.
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
}

void TestFaceExpertCarve::carveRefusesAPictureTooLargeToResample_data()
{
    QTest::addColumn<bool>("byHand");
    QTest::newRow("automatic") << false;
    QTest::newRow("by hand") << true;
}

void TestFaceExpertCarve::carveRefusesAPictureTooLargeToResample()
{
    // A strip as wide as the reader takes, stretched past the largest picture the program
    // handles: the carve cannot resample it. The user is told; the photograph and the face
    // picture stay as they were.
    QFETCH(bool, byHand);
    auto e = makeExpert(QSize(228, 314), QColor(0, 0, 99));
    TFormFaceExpert& f = *e->form;
    f.activateWindow();
    // The keys below are sent to the focus widget, and QApplication has none while no window of
    // the program is active.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const QImage strip = filled(QSize(32760, 20), QColor(0, 120, 0));
    QVERIFY(strip.save(e->t.path("strip.bmp")));
    // Queued for the open dialog that Ctrl+O brings up.
    e->t.dialogs.fileNames << e->t.path("strip.bmp");
    QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {},
                      QPoint(5, f.FrameBoxFormat->height() - 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    // The strip loads unchanged, so a later refusal comes from the stretching and not from reading
    // the file.
    QCOMPARE(f.ImageFace->picture(), strip);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    // Guards the setup: if the six key presses did not widen the picture past the limit, the carve
    // would have nothing to refuse.
    QVERIFY(f.ImageFace->width() > ImageIO::kMaxSide);
    f.Makeup1->setPicture(filled(QSize(228, 314), QColor(1, 2, 3)));
    const QImage face = f.Makeup1->picture();

    click(byHand ? f.bCutByHand : f.tbCarveAuto);
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    // The message must give the stretched width, not the 32760 of the strip.
    QVERIFY(e->t.dialogs.texts().constLast().contains(QString::number(f.ImageFace->width())));
    QCOMPARE(f.ImageFace->picture(), strip);
    QVERIFY(!f.Carved);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    // Checked for the automatic carve alone, because the manual one can put the mask into the face
    // picture even when no carve follows, as manualCarveWithoutWorkingPicture shows.
    if (!byHand)
        QCOMPARE(f.Makeup1->picture(), face);
    QVERIFY(!e->t.dialogs.texts().contains("Use eraser tools to carve the ears preciseley"));
}

// Supplies main with a QApplication and runs the private slots. The moc output is included after
// it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFaceExpertCarve)
#include "tst_faceexpertcarve.moc"
