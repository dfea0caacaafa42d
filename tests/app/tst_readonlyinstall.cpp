// A read-only installation, as a package installs it under /usr: the user's gallery, own faces
// and own hairstyles go to the user's data folder, and the windows read both places.
#include "FaceFile.h"
#include "GalleryPanel.h"
#include "ImageIO.h"
#include "TFormMain.h"
#include "TestContext.h"
#include "ThumbnailView.h"
#include "UserInput.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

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

// A whole installation's data: the model face, three hairstyles in every category; the gallery
// pictures given in the installation and in the data folder; then everything read-only.
void installReadOnly(TestContext& t, const QStringList& installedGallery = {},
                     const QStringList& ownGallery = {})
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(WriteEnciphered(pngBytes(facePicture()), nullptr, t.path("Faces/Vessa.eff")));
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

} // namespace

class TestReadOnlyInstall : public QObject
{
    Q_OBJECT

private slots:
    void ctrlAAddsToTheDataFolder_data();
    void ctrlAAddsToTheDataFolder();
};

void TestReadOnlyInstall::ctrlAAddsToTheDataFolder_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("added");
    QTest::newRow("first picture") << QStringList{} << QStringList{} << "0001.jpg";
    // Numbers go on past the pictures of both places, and the strip shows the user's.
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
    // The strip draws the picture: the face's colours in its cell, not the empty strip's.
    const QRect cell = strip->cellRect(last);
    QTRY_VERIFY([&] {
        const QImage shown = strip->viewport()->grab(cell).toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        return qAbs(centre.blue() - 140) < 30 && centre.red() < 200;
    }());
}

QTEST_MAIN(TestReadOnlyInstall)
#include "tst_readonlyinstall.moc"
