// Small things a user meets: Ctrl+Z on the Make-up page and in the kit, and the reason given
// for a picture whose header gives an impossible size. Real keys and clicks on the widgets.
#include "FaceLandmarks.h"
#include "HsvColorBox.h"
#include "MakeupKitPanel.h"
#include "MakeupPage.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "UserInput.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstring>

namespace {

void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Faces/Vessa.eff"));
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male", "Preview"})
        QVERIFY(t.makeDir(folder));
}

void showMakeupPage(TFormMain& form)
{
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(form.PageControl1->indexOf(form.TabSheetMakeup)).center());
    QCOMPARE(form.PageControl1->currentWidget(), form.TabSheetMakeup);
}

// A BMP header of the given size and nothing after it.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray b(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

} // namespace

class TestSmallThings : public QObject
{
    Q_OBJECT

private slots:
    // Ctrl+Z does what the Make-up page's Undo button does: the eye colour comes off again.
    void ctrlZOnTheMakeupPage()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        showMakeupPage(form);
        const QImage before = form.Makeup1->picture().copy();
        MakeupPage* page = form.MakeupPage1;
        QTest::mouseClick(page->bEyes, Qt::LeftButton);
        HsvColorBox* box = page->HSVBoxMakeup;
        QTest::mouseClick(box, Qt::LeftButton, {}, box->squareRect().center());
        QVERIFY(form.Makeup1->picture() != before);
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.Makeup1->picture(), before);
    }

    // Ctrl+Z in the kit's window does what its Undo button does: the blush comes off again.
    void ctrlZInTheKit()
    {
        if (!QFile::exists(QString::fromLatin1(FaceLandmarks::kDefaultModelPath)))
            QSKIP("The 68-point landmark model is not installed on this machine.");
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        showMakeupPage(form);
        QSignalSpy loaded(form.MakeupPage1->Landmarks, &FaceLandmarks::loaded);
        keyClick(Qt::Key_K, Qt::ControlModifier);
        MakeupKitPanel* kit = form.MakeupPage1->MakeupKitPanel1;
        QVERIFY(kit && kit->isVisible());
        if (loaded.isEmpty() && kit->StatusLabel->text().contains("loading"))
            QVERIFY(loaded.wait(120000));
        QVERIFY2(kit->available(), qPrintable(kit->StatusLabel->text()));
        kit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(kit));
        const QImage before = form.Makeup1->picture().copy();
        QTest::mouseClick(kit->StepButtons[int(KitStep::Blush)], Qt::LeftButton);
        QVERIFY(form.Makeup1->picture() != before);
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.Makeup1->picture(), before);
    }

    // A BMP whose header gives a negative width is said to have an invalid header, not to be
    // too large; a truly huge one is still too large.
    void impossibleSizeIsAnInvalidHeader_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("reason");
        QTest::newRow("negative width") << -10000 << 10000 << "header is invalid";
        QTest::newRow("no width") << 0 << 300 << "header is invalid";
        QTest::newRow("huge") << 100000 << 100000 << "too large";
    }
    void impossibleSizeIsAnInvalidHeader()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, reason);
        TestContext t;
        install(t);
        QVERIFY(t.writeFile("forged.bmp", bmpHeader(width, height)));
        TFormMain form(t);
        TFormFaceExpert expert(t, &form);
        TMainForms forms;
        forms.FormFaceExpert = &expert;
        form.setForms(forms);
        showActive(form);
        t.dialogs.fileNames << t.path("forged.bmp");
        keyClick(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
        const QString shown = t.dialogs.texts().last();
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        if (reason != "too large")
            QVERIFY2(!shown.contains("too large"), qPrintable(shown));
        QVERIFY(t.modal.shown.isEmpty());
    }
};

QTEST_MAIN(TestSmallThings)
#include "tst_smallthings.moc"
