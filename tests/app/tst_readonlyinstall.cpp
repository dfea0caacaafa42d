// A read-only installation, as a package installs it under /usr: the user's
// gallery, own faces and own hairstyles go to the user's data folder, and the
// windows read both places.
#include "DialogService.h"
#include "ExpertFixtures.h"
#include "FaceFile.h"
#include "FileListBox.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "ImageIO.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormOpenFace.h"
#include "TFormSaveHair.h"
#include "TestContext.h"
#include "ThumbnailView.h"
#include "UserInput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ExpertFixtures;

namespace {

QImage facePicture()
{
    QImage face(228, 314, QImage::Format_RGB32);
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            face.setPixel(x, y, qRgb(60 + x / 2, 80 + y / 3, 140));
    return face;
}

// Dark hair on white, told apart by its width.
QImage hairstyle(int variant)
{
    QImage hair(228, 314, QImage::Format_RGB32);
    hair.fill(Qt::white);
    QPainter painter(&hair);
    painter.fillRect(QRect(30, 10, 100 + 20 * variant, 150), QColor(60, 35, 20));
    return hair;
}

// A whole installation's data: the model face, the shapes, three hairstyles in
// every category; the gallery pictures given in the installation and in the
// data folder; then everything read-only.
void installReadOnly(TestContext& t, const QStringList& installedGallery = {},
                     const QStringList& ownGallery = {})
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(WriteEnciphered(pngBytes(facePicture()), nullptr, t.path("Faces/Vessa.eff")));
    QVERIFY(writeAllShapes(t));
    for (const char* category : {"Short", "Medium", "Long", "Char", "Male"}) {
        QVERIFY(t.makeDir(category));
        for (int number = 0; number < 3; ++number)
            QVERIFY(ImageIO::writeJpeg(
                hairstyle(number),
                t.path(QStringLiteral("%1/00%2.jpg").arg(QLatin1String(category)).arg(number)),
                90));
    }
    for (const QString& name : installedGallery) {
        QVERIFY(t.makeDir("Preview"));
        QVERIFY(ImageIO::writeJpeg(facePicture(), t.path("Preview/" + name), 90));
    }
    for (const QString& name : ownGallery) {
        QVERIFY(QDir().mkpath(t.dataPath("Preview")));
        QVERIFY(ImageIO::writeJpeg(facePicture(), t.dataPath("Preview/" + name), 90));
    }
    QVERIFY(t.makeInstallReadOnly());
}

// Every file below the install directory, relative to it.
QStringList installedFiles(TestContext& t)
{
    QStringList files;
    QDirIterator it(t.installDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(t.installDir()).relativeFilePath(it.next());
    files.sort();
    return files;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

void clickCell(ThumbnailView* view, int index)
{
    view->ensureVisible(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(index).center());
}

// The category chosen from the list of the Hairstyle page, which reads its
// folders again.
void chooseCategory(TFormMain& form, int index)
{
    QComboBox* box = form.HairstylePage1->cbHairDir;
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestReadOnlyInstall : public QObject
{
    Q_OBJECT

private slots:
    void ctrlAAddsToTheDataFolder_data();
    void ctrlAAddsToTheDataFolder();
    void hairstyleExpertSavesIntoTheCatalogue();
    void faceExpertSavesWhereOpenFaceBrowses();
};

void TestReadOnlyInstall::ctrlAAddsToTheDataFolder_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("added");
    QTest::newRow("first picture") << QStringList{} << QStringList{} << "0001.jpg";
    // Numbers go on past the pictures of both places, and the strip shows the
    // user's.
    QTest::newRow("past the user's") << QStringList{} << QStringList{"0002.jpg"} << "0003.jpg";
    QTest::newRow("past the installation's")
        << QStringList{"0004.jpg"} << QStringList{} << "0005.jpg";
    QTest::newRow("past both") << QStringList{"0004.jpg"} << QStringList{"0002.jpg"} << "0005.jpg";
}

void TestReadOnlyInstall::ctrlAAddsToTheDataFolder()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, own);
    QFETCH(QString, added);

    TestContext t;
    installReadOnly(t, installed, own);
    const QStringList before = installedFiles(t);
    TFormMain form(t);
    showActive(form);
    ThumbnailView* strip = form.Gallery->ImageEnMViewPreview;
    QCOMPARE(strip->count(), own.size());

    keyClick(Qt::Key_A, Qt::ControlModifier);

    QCOMPARE(t.dialogs.texts(), QStringList());
    QStringList expected = own;
    expected << added;
    QCOMPARE(namesIn(t.dataPath("Preview")), expected);
    QCOMPARE(installedFiles(t), before);
    QCOMPARE(strip->count(), expected.size());
    const int last = strip->count() - 1;
    QCOMPARE(QFileInfo(strip->filePath(last)), QFileInfo(t.dataPath("Preview/" + added)));
    QCOMPARE(strip->selectedIndex(), last);
    // The strip draws the picture: the face's colours in its cell, not the empty
    // strip's.
    const QRect cell = strip->cellRect(last);
    QTRY_VERIFY([&] {
        const QImage shown = strip->viewport()->grab(cell).toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        return qAbs(centre.blue() - 140) < 30 && centre.red() < 200;
    }());
}

void TestReadOnlyInstall::hairstyleExpertSavesIntoTheCatalogue()
{
    TestContext t;
    installReadOnly(t);
    const QStringList before = installedFiles(t);
    TFormMain form(t);
    showActive(form);

    TFormAddHair expert(t);
    expert.show();
    const QString photo = QDir(t.scratchDir()).filePath("photo.png");
    QVERIFY(quarters(QSize(228, 314)).save(photo));
    t.dialogs.fileNames << photo;
    expert.bOpen->click();
    t.modal.enqueue([](QDialog* dialog) {
        auto* choice = qobject_cast<TFormSaveHair*>(dialog);
        choice->RadioGroup1Items->button(0)->click(); // Short
        choice->BitBtn1->click();
        return dialog->result();
    });
    t.dialogs.answers << DialogService::No; // no further hairstyle: the expert closes
    expert.bSave->click();
    QCOMPARE(t.dialogs.count(DialogCall::Error), 0);
    // Numbered past the installation's three.
    QCOMPARE(namesIn(t.dataPath("Short")), QStringList{"003.jpg"});
    QCOMPARE(installedFiles(t), before);

    // The catalogue of the category shows the installation's hairstyles, then the
    // user's.
    chooseCategory(form, 0);
    ThumbnailView* catalogue = form.HairstylePage1->ImageEnMView1;
    QCOMPARE(catalogue->count(), 4);
    QCOMPARE(QFileInfo(catalogue->filePath(3)), QFileInfo(t.dataPath("Short/003.jpg")));
    clickCell(catalogue, 3);
    QCOMPARE(QFileInfo(form.HairFit->overlay()->Hair.FileName),
             QFileInfo(t.dataPath("Short/003.jpg")));

    // A hairstyle of the installation cannot be deleted, and the user is told so
    // at once.
    t.dialogs.clear();
    clickCell(catalogue, 1);
    keyClick(Qt::Key_Delete);
    QCOMPARE(t.dialogs.count(DialogCall::WarningYesNo), 0);
    QCOMPARE(t.dialogs.count(DialogCall::Information), 1);
    QVERIFY2(t.dialogs.texts().constFirst().contains("cannot be deleted"),
             qPrintable(t.dialogs.texts().constFirst()));
    QCOMPARE(catalogue->count(), 4);
    QVERIFY(QFileInfo::exists(t.path("Short/001.jpg")));

    // The user's own goes, after the question.
    t.dialogs.clear();
    t.dialogs.answers << DialogService::Yes;
    clickCell(catalogue, 3);
    keyClick(Qt::Key_Delete);
    QCOMPARE(t.dialogs.texts(), QStringList{"Do you want to delete the hairstyle?"});
    QCOMPARE(catalogue->count(), 3);
    QCOMPARE(namesIn(t.dataPath("Short")), QStringList());
    chooseCategory(form, 0);
    QCOMPARE(catalogue->count(), 3);
    QCOMPARE(installedFiles(t), before);
}

void TestReadOnlyInstall::faceExpertSavesWhereOpenFaceBrowses()
{
    TestContext t;
    installReadOnly(t);
    const QStringList before = installedFiles(t);

    TFormFaceExpert expert(t);
    expert.PrepareFace(filled(QSize(228, 314), QColor(200, 120, 90)));
    expert.show();
    expert.tbCarveAuto->click();
    t.dialogs.clear();
    // The user types a name into the save dialog, in the folder it opens in.
    t.dialogs.onCall = [&t](const DialogCall& call) {
        if (call.kind == DialogCall::SaveFile || call.kind == DialogCall::OpenFile)
            t.dialogs.fileNames << QDir(call.initialDir).filePath("mine.mff");
    };
    expert.bSave->click();
    QCOMPARE(t.dialogs.count(DialogCall::Error), 0);
    QCOMPARE(expert.result(), 1);
    QCOMPARE(QFileInfo(expert.FaceFileName), QFileInfo(t.dataPath("Faces/mine.mff")));
    QVERIFY(QFileInfo(expert.FaceFileName).isFile());
    QCOMPARE(installedFiles(t), before);

    // The open face dialog lists the model faces of the installation, and Browse
    // opens in the folder of the user's own faces, where the new one is.
    TFormOpenFace dialog(t);
    dialog.show();
    QCOMPARE(dialog.FileListBox1->fileNames(), QStringList{"Vessa.eff"});
    t.dialogs.clear();
    QTest::mouseClick(dialog.bBrowse, Qt::LeftButton);
    QCOMPARE(t.dialogs.count(DialogCall::OpenFile), 1);
    const DialogCall browse = t.dialogs.calls.constFirst();
    QCOMPARE(QDir(browse.initialDir), QDir(t.dataPath("Faces")));
    QCOMPARE(namesIn(browse.initialDir), QStringList{"mine.mff"});
    QCOMPARE(dialog.result(), mrOk);
    QCOMPARE(QFileInfo(dialog.FaceFileName), QFileInfo(t.dataPath("Faces/mine.mff")));
}

QTEST_MAIN(TestReadOnlyInstall)
#include "tst_readonlyinstall.moc"
