// Small things a user meets: Ctrl+Z on the Make-up page and in the kit, and the reason given
// for a picture whose header gives an impossible size. Real keys and clicks on the widgets.
#include "../experts/ExpertFixtures.h"
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "FrameControls.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "HsvColorBox.h"
#include "MakeupKitPanel.h"
#include "MakeupPage.h"
#include "PictureControl.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "TestSkips.h"
#include "UserInput.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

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
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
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

    // "Fit to this face" places the hairstyle on the face's own head through the frame: on the
    // model face it is the whole picture, on a face smaller in its picture it is smaller and
    // still centred; the frame buttons go on from there and the gallery shows it. Without a
    // face it says so and is disabled with the reason.
    void fitToThisFace_data()
    {
        QTest::addColumn<double>("scale"); // the face's size in its picture against Vessa's
        QTest::newRow("Vessa") << 1.0;
        QTest::newRow("Vessa at 80 %") << 0.8;
        QTest::newRow("no face") << 0.0;
    }
    void fitToThisFace()
    {
        if (!QFile::exists(QString::fromLatin1(FaceLandmarks::kDefaultModelPath)))
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        QFETCH(double, scale);
        TestContext t;
        install(t);
        QImage hair(228, 314, QImage::Format_RGB32);
        hair.fill(Qt::white);
        for (int y = 20; y < 100; ++y)
            for (int x = 40; x < 188; ++x)
                if (y < 50 || x < 55 || x >= 173)
                    hair.setPixel(x, y, qRgb(90, 50, 30));
        QVERIFY(hair.save(t.path("Short/000.jpg"), "JPG", 95));
        if (scale != 1.0) {
            TRegionRecord record{};
            QByteArray stream;
            QVERIFY(ReadFaceFile(t.path("Faces/Vessa.eff"), record, stream));
            const QImage vessa = QImage::fromData(stream);
            QImage face(228, 314, QImage::Format_RGB32);
            face.fill(scale > 0 ? Qt::white : QColor(200, 190, 170));
            if (scale > 0) {
                QPainter painter(&face);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.translate(114, 156);
                painter.scale(scale, scale);
                painter.translate(-114, -156);
                painter.drawImage(0, 0, vessa);
            }
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            face.save(&buffer, "PNG");
            QVERIFY(t.writeFile("Faces/Mine.mff",
                                QByteArray(reinterpret_cast<const char*>(&record), sizeof record) +
                                    png));
            t.settings().setValue("FaceFile", t.path("Faces/Mine.mff"));
        }
        TFormMain form(t);
        showActive(form);
        QToolButton* fit = form.PanelFrameControls->bFitToFace;
        QCOMPARE(form.PanelFrameControls->SpeedButton9->toolTip(),
                 QStringLiteral("Put the hairstyle over the whole picture"));
        QVERIFY(fit->isEnabled());
        QTest::mouseClick(fit, Qt::LeftButton);
        const QRect placed = form.HairFit->overlay()->ImageHair->geometry();
        if (scale == 0.0) {
            QCOMPARE(t.dialogs.texts(), QStringList({"No face was found in the picture."}));
            QVERIFY(!fit->isEnabled());
            QVERIFY(fit->toolTip().contains("No face was found"));
            QCOMPARE(placed, QRect(0, 0, 228, 314));
            return;
        }
        QVERIFY2(std::abs(placed.width() - 228 * scale) <= 6,
                 qPrintable(QString("%1 x %2").arg(placed.width()).arg(placed.height())));
        QVERIFY(std::abs(placed.height() - 314 * scale) <= 8);
        QVERIFY2(std::abs(placed.center().x() - 114) <= 4, qPrintable(QString::number(placed.x())));
        // The eye line stays where the model has it, scaled about the eyes.
        QVERIFY(std::abs(placed.top() + 156 * scale - 156) <= 5);
        // The frame buttons go on from the new place, and the gallery shows it.
        FrameButton* wider = form.PanelFrameControls->b7;
        QTest::mouseClick(wider, Qt::LeftButton, {}, wider->rect().center());
        QCOMPARE(form.HairFit->overlay()->ImageHair->geometry(), placed.adjusted(0, 1, 0, -1));
        const QImage shown =
            form.Makeup1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(form.Gallery->composedPicture().copy(QRect(QPoint(0, 0), shown.size())), shown);
    }

    // Closing the main window while the hairstyle expert holds a photograph not saved asks
    // first: Cancel stays, No closes, Yes saves it as a hairstyle through the expert's Save.
    void unsavedHairstylePhotographIsAskedAbout_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel stays") << int(DialogService::Cancel);
        QTest::newRow("No closes") << int(DialogService::No);
        QTest::newRow("Yes saves") << int(DialogService::Yes);
    }
    void unsavedHairstylePhotographIsAskedAbout()
    {
        QFETCH(int, answer);
        TestContext t;
        install(t);
        QVERIFY(ExpertFixtures::writeAllShapes(t));
        TFormMain form(t);
        TFormAddHair expert(t, &form);
        TMainForms forms;
        forms.FormAddHair = &expert;
        form.setForms(forms);
        showActive(form);
        expert.show();
        QImage photo(300, 400, QImage::Format_RGB32);
        photo.fill(QColor(60, 40, 30));
        QVERIFY(photo.save(t.path("photo.png")));
        t.dialogs.fileNames << t.path("photo.png");
        QTest::mouseClick(expert.bOpen, Qt::LeftButton);
        QVERIFY(expert.HasUnsavedPhotograph());

        t.dialogs.answers = {DialogService::Answer(answer)};
        if (answer == DialogService::Yes)
            t.modal.enqueue([](QDialog* dialog) {
                auto* category = qobject_cast<TFormSaveHair*>(dialog);
                category->RadioGroup1Items->button(0)->click();
                category->BitBtn1->click();
                return dialog->result();
            });
        form.close();
        QCOMPARE(t.dialogs.count(DialogCall::WarningYesNoCancel), 1);
        QCOMPARE(form.isVisible(), answer == DialogService::Cancel);
        QCOMPARE(QFile::exists(t.path("Short/000.jpg")), answer == DialogService::Yes);
        // Saved or left, nothing is asked again.
        if (answer != DialogService::Cancel) {
            t.dialogs.clear();
            form.show();
            form.close();
            QCOMPARE(t.dialogs.count(DialogCall::WarningYesNoCancel),
                     answer == DialogService::Yes ? 0 : 1);
        }
    }

    // A photograph larger than the face expert's picture area scrolls there, by the wheel, so
    // that the frame's far corner can be reached and dragged.
    void largePhotographScrolls()
    {
        TestContext t;
        install(t);
        QVERIFY(ExpertFixtures::writeAllShapes(t));
        TFormFaceExpert expert(t);
        expert.show();
        QVERIFY(QTest::qWaitForWindowExposed(&expert));
        QImage photo(1280, 799, QImage::Format_RGB32);
        photo.fill(QColor(120, 100, 90));
        QVERIFY(photo.save(t.path("large.png")));
        t.dialogs.fileNames << t.path("large.png");
        QTest::mouseClick(expert.bOpen, Qt::LeftButton);
        auto* scroll = expert.findChild<QScrollArea*>(QStringLiteral("PictureScroll"));
        QVERIFY(scroll);
        QScrollBar* down = scroll->verticalScrollBar();
        QScrollBar* across = scroll->horizontalScrollBar();
        QVERIFY(down->maximum() > 0);
        QVERIFY(across->maximum() > 0);
        // The wheel over the picture scrolls down. A wheel event sent by a test is not passed
        // on from the frame box to the picture area as the user's is, so it goes to the area.
        TFrameBox* box = expert.FrameBoxFormat;
        QWidget* area = scroll->viewport();
        for (int i = 0; i < 40 && down->value() < down->maximum(); ++i) {
            const QPoint at = area->rect().center();
            QWheelEvent wheel(at, area->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area, &wheel);
        }
        QCOMPARE(down->value(), down->maximum());
        across->setValue(across->maximum());
        // The frame's bottom-right handle is now on view, and a drag on it resizes the frame.
        const EdgeRect before = box->Frame.FrameRect;
        const QPoint handle(before.Right + 3, before.Bottom + 3);
        const QPoint inView = scroll->viewport()->mapFromGlobal(box->mapToGlobal(handle));
        QVERIFY2(scroll->viewport()->rect().contains(inView),
                 qPrintable(QString("%1,%2").arg(inView.x()).arg(inView.y())));
        QTest::mousePress(box, Qt::LeftButton, {}, handle);
        QTest::mouseMove(box, handle - QPoint(60, 40));
        QTest::mouseRelease(box, Qt::LeftButton, {}, handle - QPoint(60, 40));
        QVERIFY(box->Frame.FrameRect.Right < before.Right - 30);
    }

    // Ctrl+Q does what File > EXIT does, whichever control has the focus.
    void ctrlQExits()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        QTest::mouseClick(form.HairstylePage1->cbHairDir->lineEdit(), Qt::LeftButton);
        QSignalSpy closed(&form, &TFormMain::closed);
        keyClick(Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!form.isVisible());
    }

    // A face file dropped on the window becomes the face; a drag of several files or of a
    // web address is refused; a dropped file that has gone is reported, not opened.
    void droppedFaceFileOpens()
    {
        TestContext t;
        install(t);
        QVERIFY(
            t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Dropped/Other.eff"));
        TFormMain form(t);
        showActive(form);
        QVERIFY(form.acceptDrops());

        auto drag = [&](const QList<QUrl>& urls) {
            QMimeData data;
            data.setUrls(urls);
            const QPoint at = form.rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &drop);
            return drop.isAccepted();
        };

        const QString other = t.path("Dropped/Other.eff");
        QVERIFY(!drag({QUrl::fromLocalFile(other), QUrl::fromLocalFile(other)}));
        QVERIFY(!drag({QUrl(QStringLiteral("https://example.org/face.eff"))}));
        QVERIFY(drag({QUrl::fromLocalFile(other)}));
        QTRY_COMPARE(QFileInfo(form.FaceFileName).absoluteFilePath(),
                     QFileInfo(other).absoluteFilePath());
        QVERIFY(form.windowTitle().endsWith(QStringLiteral("Other.eff")));

        const int before = int(t.dialogs.texts().size());
        QVERIFY(QFile::remove(other));
        QVERIFY(drag({QUrl::fromLocalFile(other)}));
        QTRY_COMPARE(int(t.dialogs.texts().size()), before + 1);
        QVERIFY(t.dialogs.texts().last().contains(QStringLiteral("does not exist")));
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
