// The files a user comes back to: File > Recent faces in the main window, the recent
// photographs under the experts' Open buttons, and a photograph dropped on an expert. Real
// keys on the menus, drops as the window system hands them over.
#include "../experts/ExpertFixtures.h"
#include "ExpertOpening.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TestContext.h"
#include "UserInput.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Faces/Vessa.eff"));
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male", "Preview"})
        QVERIFY(t.makeDir(folder));
}

// Face files Mine1.eff .. MineN.eff, copies of the model face.
QStringList copiesOfTheModelFace(TestContext& t, int count)
{
    QStringList files;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("Mine/Mine%1.eff").arg(i);
        if (!t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), name))
            return {};
        files << QFileInfo(t.path(name)).absoluteFilePath();
    }
    return files;
}

QString photo(TestContext& t, const QString& name)
{
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(QColor(120, 90, 70));
    if (!t.makeDir(QStringLiteral("Photos")) || !image.save(t.path("Photos/" + name)))
        return {};
    return QFileInfo(t.path("Photos/" + name)).absoluteFilePath();
}

// The file items of a recent-files menu, as shown: "&1 name", ... The menu makes them as it
// opens.
QStringList itemTexts(QMenu* menu)
{
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions())
        if (action->data().isValid())
            texts << action->text();
    return texts;
}

QStringList itemFiles(QMenu* menu)
{
    emit menu->aboutToShow();
    QStringList files;
    for (QAction* action : menu->actions())
        if (action->data().isValid())
            files << action->data().toString();
    return files;
}

// A drag of the given files onto a window and its drop; whether the drop was taken.
bool dropOn(QWidget& window, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

} // namespace

class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    // The face files opened last are on File > Recent faces, eight of them, newest first, and
    // still there at the next start; the keys Alt+F, R and a number open one; one that has
    // gone is said so and leaves the list.
    void recentFaces()
    {
        TestContext t;
        install(t);
        const QStringList faces = copiesOfTheModelFace(t, 10);
        QCOMPARE(faces.size(), 10);
        {
            TFormMain form(t);
            showActive(form);
            QVERIFY(!form.MenuRecentFaces->menuAction()->isEnabled());
            for (const QString& face : faces)
                form.OpenGivenFile(face);
            // Opening one again makes it the newest, listed once.
            form.OpenGivenFile(faces[3]);
            QCOMPARE(t.dialogs.calls.size(), 0);
            QVERIFY(form.MenuRecentFaces->menuAction()->isEnabled());
        }
        TFormMain form(t);
        showActive(form);
        const QStringList expected = {faces[3], faces[9], faces[8], faces[7],
                                      faces[6], faces[5], faces[4], faces[2]};
        QCOMPARE(itemFiles(form.MenuRecentFaces), expected);
        QCOMPARE(itemTexts(form.MenuRecentFaces).first(), QStringLiteral("&1 Mine4.eff"));
        QCOMPARE(itemTexts(form.MenuRecentFaces).last(), QStringLiteral("&8 Mine3.eff"));

        // Alt+F opens the File menu, R its Recent faces, 3 the third face.
        keyClick(Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_R);
        QTRY_COMPARE(QApplication::activePopupWidget(), form.MenuRecentFaces);
        QTest::keyClick(form.MenuRecentFaces, Qt::Key_3);
        QTRY_COMPARE(form.FaceFileName, faces[8]);
        QVERIFY(form.windowTitle().endsWith(QStringLiteral("Mine9.eff")));
        QCOMPARE(itemFiles(form.MenuRecentFaces).first(), faces[8]);

        // One gone since: the error says so, the face on view stays, the list loses it.
        QVERIFY(QFile::remove(faces[7]));
        for (QAction* action : form.MenuRecentFaces->actions())
            if (action->data().toString() == faces[7]) {
                action->trigger();
                break;
            }
        QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
        QVERIFY2(t.dialogs.texts().last().contains(QStringLiteral("Mine8.eff")),
                 qPrintable(t.dialogs.texts().last()));
        QCOMPARE(form.FaceFileName, faces[8]);
        QVERIFY(!itemFiles(form.MenuRecentFaces).contains(faces[7]));
        QCOMPARE(itemFiles(form.MenuRecentFaces).size(), 7);
        QVERIFY(!t.settings().value("RecentFaces").toStringList().contains(faces[7]));
    }

    // Each expert lists the photographs it opened last under the arrow of its Open button,
    // newest first; one picked opens as Open opens it, one gone is said so and leaves the
    // list, and Open's dialog starts in the newest one's folder.
    void recentPhotographs_data()
    {
        QTest::addColumn<bool>("faceExpert");
        QTest::newRow("face expert") << true;
        QTest::newRow("hairstyle expert") << false;
    }
    void recentPhotographs()
    {
        QFETCH(bool, faceExpert);
        TestContext t;
        install(t);
        QVERIFY(ExpertFixtures::writeAllShapes(t));
        const QString first = photo(t, QStringLiteral("first.png"));
        const QString second = photo(t, QStringLiteral("second.png"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        std::unique_ptr<QDialog> expert;
        QToolButton* open = nullptr;
        std::function<QString()> opened;
        auto make = [&] {
            if (faceExpert) {
                auto* face = new TFormFaceExpert(t);
                open = face->bOpen;
                opened = [face] { return face->PhotoFileName; };
                expert.reset(face);
            } else {
                auto* hair = new TFormAddHair(t);
                open = hair->bOpen;
                opened = [hair] { return hair->PhotoFileName; };
                expert.reset(hair);
            }
            expert->show();
            QVERIFY(QTest::qWaitForWindowExposed(expert.get()));
        };
        make();
        QCOMPARE(open->popupMode(), QToolButton::MenuButtonPopup);
        QVERIFY(!open->menu()->actions().first()->isEnabled()); // "No recent photographs"
        t.dialogs.fileNames << first << second;
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(8, open->height() / 2));
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(8, open->height() / 2));
        QCOMPARE(opened(), second);

        // At the next start they are still there; the dialog opens where the last one lies.
        make();
        emit open->menu()->aboutToShow();
        QCOMPARE(itemFiles(open->menu()), QStringList({second, first}));
        QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(8, open->height() / 2));
        QCOMPARE(t.dialogs.calls.last().kind, DialogCall::OpenFile);
        QCOMPARE(QFileInfo(t.dialogs.calls.last().initialDir).absoluteFilePath(),
                 QFileInfo(second).absolutePath());
        open->menu()->actions().at(1)->trigger();
        QCOMPARE(opened(), first);
        emit open->menu()->aboutToShow();
        QCOMPARE(itemFiles(open->menu()), QStringList({first, second}));

        // One gone since.
        QVERIFY(QFile::remove(second));
        const int errors = t.dialogs.count(DialogCall::Error);
        open->menu()->actions().at(1)->trigger();
        QCOMPARE(t.dialogs.count(DialogCall::Error), errors + 1);
        QVERIFY(t.dialogs.texts().last().contains(QStringLiteral("second.png")));
        QCOMPARE(opened(), first);
        emit open->menu()->aboutToShow();
        QCOMPARE(itemFiles(open->menu()), QStringList({first}));
    }

    // A photograph dropped on an expert opens there, as its Open opens it; several files or a
    // web address are refused, and a dropped file that has gone is said so.
    void photographDroppedOnAnExpert_data()
    {
        QTest::addColumn<bool>("faceExpert");
        QTest::newRow("face expert") << true;
        QTest::newRow("hairstyle expert") << false;
    }
    void photographDroppedOnAnExpert()
    {
        QFETCH(bool, faceExpert);
        TestContext t;
        install(t);
        QVERIFY(ExpertFixtures::writeAllShapes(t));
        const QString dropped = photo(t, QStringLiteral("dropped.png"));
        std::unique_ptr<QDialog> expert;
        std::function<QString()> opened;
        if (faceExpert) {
            auto* face = new TFormFaceExpert(t);
            opened = [face] { return face->PhotoFileName; };
            expert.reset(face);
        } else {
            auto* hair = new TFormAddHair(t);
            opened = [hair] { return hair->PhotoFileName; };
            expert.reset(hair);
        }
        expert->show();
        QVERIFY(QTest::qWaitForWindowExposed(expert.get()));
        QVERIFY(expert->acceptDrops());

        const QUrl url = QUrl::fromLocalFile(dropped);
        QVERIFY(!dropOn(*expert, {url, url}));
        QVERIFY(!dropOn(*expert, {QUrl(QStringLiteral("https://example.org/face.jpg"))}));
        QVERIFY(opened().isEmpty());
        QVERIFY(dropOn(*expert, {url}));
        QTRY_COMPARE(opened(), dropped);
        QCOMPARE(t.dialogs.calls.size(), 0);
        QCOMPARE(t.settings()
                     .value(faceExpert ? "RecentFacePhotos" : "RecentHairstylePhotos")
                     .toStringList(),
                 QStringList({dropped}));

        QVERIFY(QFile::remove(dropped));
        QVERIFY(dropOn(*expert, {url}));
        QTRY_COMPARE(t.dialogs.count(DialogCall::Error), 1);
        QVERIFY(t.dialogs.texts().last().contains(QStringLiteral("does not exist")));
    }
};

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
