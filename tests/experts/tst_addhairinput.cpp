#include "AddHairFixture.h"
#include "ExpertFixtures.h"
#include "ExpertPictures.h"
#include "FaceLandmarks.h"
#include "HairCompositor.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "TFormAddHair.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"
#include "TestSkips.h"

#include "QtDialogService.h"
#include "UpDown.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace ExpertFixtures;
using namespace AddHairFixture;

// The hairstyle expert under the user's keys and mouse: undo, halving and the frame's keys,
// Escape, the dialogs it opens over itself, and a drag whose press is lost.
class TestAddHairInput : public QObject
{
    Q_OBJECT

private slots:
    void ctrlZUndoes();
    void halvingAndKeys();
    void escapeDoesNotClose_data();
    void escapeDoesNotClose();
    void escapeOnTheQuestionKeepsTheExpertOpen();
    void dialogsOpenOverTheExpertAndGiveItTheKeyboard_data();
    void dialogsOpenOverTheExpertAndGiveItTheKeyboard();
    void losingThePressEndsTheDrag_data();
    void losingThePressEndsTheDrag();
};

// Ctrl+Z does what the Undo button does: the photograph back after a save whitened it.
void TestAddHairInput::ctrlZUndoes()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    const QImage photo = quarters(QSize(120, 90));
    openPhoto(*e, photo);
    e->t.modal.enqueue(saveAs(0));
    e->t.dialogs.answers << DialogService::No;
    f.bSave->click();
    f.show();
    QVERIFY(f.ImageFace->picture() != photo);
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.ImageFace->picture(), photo);
}

void TestAddHairInput::halvingAndKeys()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    openPhoto(*e, quarters(QSize(43, 86)));
    f.bZoomIn->click();
    QCOMPARE(RectWidth(f.FrameBoxFormat->Frame.FrameRect), 22);
    f.bZoomIn->click();
    QCOMPARE(RectWidth(f.FrameBoxFormat->Frame.FrameRect), 22);

    QTest::keyClick(f.Edit1, Qt::Key_Left);
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect.Left, 94);
    QTest::keyClick(f.Edit1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 2);
    QTest::keyClick(&f, Qt::Key_F1);
    f.bHelp->click();
    QCOMPARE(e->t.help.requests,
             (QStringList{QStringLiteral("context:9"), QStringLiteral("topic:SHM_contents0013")}));
    f.bClose->click();
    QVERIFY(!f.isVisible());
}

void TestAddHairInput::escapeDoesNotClose_data()
{
    QTest::addColumn<QString>("focus"); // where the keyboard is when Esc is pressed
    QTest::newRow("picture area") << "frame";
    QTest::newRow("tool bar") << "toolbar";
}

void TestAddHairInput::escapeDoesNotClose()
{
    QFETCH(QString, focus);
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    openPhoto(*e, quarters(QSize(120, 90)));
    if (focus == "frame")
        focusFrame(f);
    else
        f.ToolBar1->setFocus();
    const QRect bounds = f.ImageFace->geometry();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(f.ImageFace->geometry(), bounds);
    QCOMPARE(f.ImageFace->picture(), quarters(QSize(120, 90)));
    // The close button and the close box still close it.
    click(f.bClose);
    QVERIFY(!f.isVisible());
    f.show();
    f.close();
    QVERIFY(!f.isVisible());
}

void TestAddHairInput::escapeOnTheQuestionKeepsTheExpertOpen()
{
    // Esc (or the close box) on "Do you add a new hairstyle?" answers neither Yes nor No: the
    // hairstyle is saved and the expert stays as it is.
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    QtDialogService real;
    e->t.context().dialogs = &real;
    QVERIFY(quarters(QSize(100, 100)).save(e->t.path("photo.png")));
    e->t.dialogs.fileNames << e->t.path("photo.png");
    // The photograph is opened through the scripted dialogs, the question comes from the real
    // message box.
    e->t.context().dialogs = &e->t.dialogs;
    click(f.bOpen);
    e->t.context().dialogs = &real;
    e->t.modal.enqueue(saveAs(0));
    // The user presses Esc once the question is up.
    QString asked;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    answer.start();
    click(f.bSave);
    answer.stop();
    e->t.context().dialogs = &e->t.dialogs;
    QCOMPARE(asked, QStringLiteral("Do you add a new hairstyle?"));
    QVERIFY(QFile::exists(e->t.path("Short/000.jpg")));
    QVERIFY(f.isVisible());
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);

    // The scripted dialogs answer the same way.
    e->t.modal.enqueue(saveAs(0));
    e->t.dialogs.answers << DialogService::Cancel;
    click(f.bSave);
    QVERIFY(QFile::exists(e->t.path("Short/001.jpg")));
    QVERIFY(f.isVisible());
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
}

void TestAddHairInput::dialogsOpenOverTheExpertAndGiveItTheKeyboard_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Rotate, OK") << "rotate" << true;
    QTest::newRow("Rotate, Cancel") << "rotate" << false;
    QTest::newRow("category, Cancel") << "category" << false;
}

void TestAddHairInput::dialogsOpenOverTheExpertAndGiveItTheKeyboard()
{
    QFETCH(QString, dialog);
    QFETCH(bool, ok);
    // As the program makes them: the main window first, every other window owned by it.
    TestContext t;
    QVERIFY(writeAllShapes(t));
    QVERIFY(t.makeDir("Short"));
    QWidget main;
    main.setWindowTitle("main");
    main.setGeometry(0, 0, 160, 120);
    auto* f = new TFormAddHair(t, &main);
    auto* category = new TFormSaveHair(t, &main);
    auto* rotate = new TFormRotate(t, &main);
    f->setSaveHairDialog(category);
    f->setRotateDialog(rotate);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    f->show();
    // The user has moved the expert away from the main window.
    f->move(180, 100);
    f->activateWindow();
    // (The expert counts as active while the main window is, its owner: wait for the expert.)
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f));

    QVERIFY(quarters(QSize(120, 90)).save(t.path("photo.png")));
    t.dialogs.fileNames << t.path("photo.png");
    focusFrame(*f);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f->ImageFace->picture(), quarters(QSize(120, 90)));
    focusFrame(*f);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->Edit1));

    QRect shownAt;
    QWindow* shownOver = nullptr;
    t.modal.enqueue([&](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return 0;
        shownAt = d->frameGeometry();
        shownOver = d->windowHandle() ? d->windowHandle()->transientParent() : nullptr;
        if (auto* r = qobject_cast<TFormRotate*>(d)) {
            QTest::keyClicks(r->Edit1, "90");
            QTest::mouseClick(ok ? r->BitBtn3 : r->BitBtn2, Qt::LeftButton);
        } else if (auto* c = qobject_cast<TFormSaveHair*>(d)) {
            QTest::mouseClick(ok ? c->BitBtn1 : c->BitBtn2, Qt::LeftButton);
        }
        return d->result();
    });
    click(dialog == "rotate" ? f->bRotate : f->bSave);
    QCOMPARE(t.modal.shown.size(), 1);
    QCOMPARE(t.modal.shown.constFirst().data(),
             dialog == "rotate" ? static_cast<QDialog*>(rotate) : static_cast<QDialog*>(category));
    if (dialog == "rotate")
        QCOMPARE(f->ImageFace->picture().size(), ok ? QSize(90, 120) : QSize(120, 90));

    // The dialog lay over the expert, centred on it, and belonged to it.
    QVERIFY(shownAt.isValid());
    const QPoint offset = shownAt.center() - f->frameGeometry().center();
    QVERIFY2(
        offset.manhattanLength() <= 2,
        qPrintable(QStringLiteral("dialog centre off by %1, %2").arg(offset.x()).arg(offset.y())));
    QCOMPARE(shownOver, f->windowHandle());

    // The keyboard is the expert's again: the arrow keys move its frame, not anything of the
    // main window behind it.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(f));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f->Edit1));
    const EdgeRect before = f->FrameBoxFormat->Frame.FrameRect;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(f->FrameBoxFormat->Frame.FrameRect.Left, before.Left + 1);
    QCOMPARE(f->FrameBoxFormat->Frame.FrameRect.Top, before.Top + 1);
}

void TestAddHairInput::losingThePressEndsTheDrag_data()
{
    QTest::addColumn<bool>("handle"); // the bottom-right handle, else the frame itself
    QTest::addColumn<QString>("loss");
    for (bool handle : {false, true}) {
        const char* grab = handle ? "handle drag" : "frame move";
        QTest::addRow("%s, Ctrl+O cancelled", grab) << handle << "open";
        QTest::addRow("%s, another window activated", grab) << handle << "window";
        QTest::addRow("%s, expert hidden", grab) << handle << "hide";
    }
}

void TestAddHairInput::losingThePressEndsTheDrag()
{
    QFETCH(bool, handle);
    QFETCH(QString, loss);
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    openPhoto(*e, filled(QSize(100, 80), QColor(200, 0, 0)));
    TFrameBox* box = f.FrameBoxFormat;
    const EdgeRect start = box->Frame.FrameRect;
    const QPoint grab =
        handle ? QPoint(start.Right, start.Bottom) : QPoint(start.Left + 30, start.Top + 30);
    QTest::mousePress(box, Qt::LeftButton, {}, grab);
    QTest::mouseMove(box, grab + QPoint(20, 10));

    // The press is lost while the button is down; the button comes up elsewhere.
    QWidget other;
    if (loss == "open") {
        e->t.dialogs.onCall = [&](const DialogCall&) {
            QDialog blocker(&f);
            blocker.setModal(true);
            blocker.show();
            QTest::mouseRelease(&blocker, Qt::LeftButton);
            blocker.hide();
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 2);
    } else if (loss == "window") {
        other.setGeometry(650, 0, 100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::mouseRelease(&other, Qt::LeftButton);
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
    } else {
        f.hide();
        QTest::mouseRelease(&other, Qt::LeftButton);
        f.show();
    }
    const EdgeRect after = box->Frame.FrameRect;
    const QRect placed = f.ImageFace->geometry();
    // Whatever the frame reached, the photograph lies in it.
    QCOMPARE(placed,
             QRect(after.Left + 1, after.Top + 1, RectWidth(after) - 2, RectHeight(after) - 2));

    // The pointer moves with no button held: nothing follows it.
    QTest::mouseMove(box, grab + QPoint(60, 40));
    QTest::mouseMove(box, grab + QPoint(80, 50));
    QCOMPARE(box->Frame.FrameRect, after);
    // The next click, outside the frame, does not make the photograph jump.
    const QPoint outside(5, box->height() - 5);
    QTest::mouseClick(box, Qt::LeftButton, {}, outside);
    QCOMPARE(f.ImageFace->geometry(), placed);
    QCOMPARE(box->Frame.FrameRect, after);
    // What the user sees: the photograph where its control lies, white beyond it.
    const QImage seen = f.PanePaint->grab().toImage();
    const QPoint inside = placed.topLeft() + QPoint(3, placed.height() - 4);
    QCOMPARE(seen.pixelColor(inside).rgb(), qRgb(200, 0, 0));
    QCOMPARE(seen.pixelColor(placed.bottomRight() + QPoint(30, 20)).rgb(), qRgb(255, 255, 255));
}

QTEST_MAIN(TestAddHairInput)
#include "tst_addhairinput.moc"
