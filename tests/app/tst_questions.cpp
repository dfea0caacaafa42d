// The questions before something is deleted for good, in the program's real message boxes:
// the user presses Enter without reading, as one does, and nothing is lost.
#include "FileListBox.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairstylePage.h"
#include "QtDialogService.h"
#include "TFormMain.h"
#include "TFormOpenFace.h"
#include "TestContext.h"
#include "ThumbnailView.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Faces/Vessa.eff"));
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male", "Preview"})
        QVERIFY(t.makeDir(folder));
    QImage picture(228, 314, QImage::Format_RGB32);
    picture.fill(QColor(90, 50, 30));
    QVERIFY(picture.save(t.path("Short/000.jpg"), "JPG", 95));
    QVERIFY(picture.save(t.path("Short/001.jpg"), "JPG", 95));
    QVERIFY(picture.save(t.path("Preview/0001.jpg"), "JPG", 95));
    QVERIFY(picture.save(t.path("Preview/0002.jpg"), "JPG", 95));
}

// Presses Enter on the next message box, once it is up, and keeps its text and the button Enter
// pressed.
void pressEnterOnNextBox(QString* text, QString* pressed)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, pressed] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Enter goes where the keyboard is, once the box has it: a key sent while the window
        // behind still had the focus would leave the box up for good.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !box->isAncestorOf(focus))
            return;
        timer->stop();
        timer->deleteLater();
        *text = box->text();
        QTest::keyClick(focus, Qt::Key_Return);
        QAbstractButton* button = box->clickedButton();
        *pressed = button ? button->text().remove(QLatin1Char('&')) : QString();
    });
    timer->start();
}

} // namespace

class TestQuestions : public QObject
{
    Q_OBJECT

private slots:
    void enterKeepsWhatWouldBeDeleted_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("gallery") << "gallery"
                                 << "Do you delete all gallery images?"
                                 << QStringList{"Preview/0001.jpg", "Preview/0002.jpg"};
        QTest::newRow("hairstyle")
            << "hairstyle"
            << "Do you want to delete the hairstyle?" << QStringList{"Short/001.jpg"};
        QTest::newRow("face") << "face"
                              << "Are you sure you want to delete the selected file?"
                              << QStringList{"Faces/Vessa.eff"};
    }
    void enterKeepsWhatWouldBeDeleted()
    {
        QFETCH(QString, what);
        QFETCH(QString, question);
        QFETCH(QStringList, kept);
        TestContext t;
        install(t);
        QtDialogService boxes;
        t.context().dialogs = &boxes;
        QString asked;
        QString pressed;

        if (what == QLatin1String("face")) {
            TFormOpenFace form(t);
            showActive(form);
            // Model faces are never deleted; the question comes with nothing selected.
            QCOMPARE(QApplication::focusWidget(), form.FileListBox1);
            QVERIFY(form.FileListBox1->fileName().isEmpty());
            pressEnterOnNextBox(&asked, &pressed);
            keyClick(Qt::Key_Delete);
        } else {
            TFormMain form(t);
            showActive(form);
            if (what == QLatin1String("gallery")) {
                QCOMPARE(form.Gallery->ImageEnMViewPreview->count(), 2);
                pressEnterOnNextBox(&asked, &pressed);
                QTest::mouseClick(form.Gallery->tbDeleteAll, Qt::LeftButton);
            } else {
                ThumbnailView* catalogue = form.HairstylePage1->ImageEnMView1;
                QTest::mouseClick(catalogue->viewport(), Qt::LeftButton, {},
                                  catalogue->cellRect(1).center());
                QCOMPARE(QApplication::focusWidget(), catalogue);
                pressEnterOnNextBox(&asked, &pressed);
                keyClick(Qt::Key_Delete);
            }
        }
        QCOMPARE(asked, question);
        QCOMPARE(pressed, QStringLiteral("No"));
        for (const QString& file : kept)
            QVERIFY2(QFile::exists(t.path(file)), qPrintable(file));
    }
};

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
