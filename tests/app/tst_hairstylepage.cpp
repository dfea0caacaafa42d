// The Hairstyle page and the main window's keys as the user drives them: Qt's own mouse and key
// events on the widgets the user touches.
#include "FaceFile.h"
#include "FrameControls.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "HsvColorBox.h"
#include "PictureControl.h"
#include "RandomShow.h"
#include "TFormMain.h"
#include "TFormOpenFace.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "ThumbnailView.h"
#include "UserInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace {

// A hairstyle picture: white background and face area, a dark cap of hair over the top.
QImage hairPicture(int shade)
{
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 20; y < 120; ++y)
        for (int x = 40; x < 188; ++x)
            if (y < 60 || x < 60 || x >= 168)
                image.setPixel(x, y, qRgb(shade, shade / 2, shade / 3));
    return image;
}

void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Faces/Vessa.eff"));
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male", "Preview"})
        QVERIFY(t.makeDir(folder));
    for (int i = 0; i < 4; ++i)
        QVERIFY(hairPicture(20 + 30 * i)
                    .save(t.path(QString("Short/%1.jpg").arg(i, 3, 10, QChar('0'))), "JPG", 95));
    QVERIFY(hairPicture(90).save(t.path("Medium/000.jpg"), "JPG", 95));
    QVERIFY(hairPicture(150).save(t.path("Medium/001.jpg"), "JPG", 95));
}

void clickTab(TFormMain& form, QWidget* page)
{
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(form.PageControl1->indexOf(page)).center());
    QCOMPARE(form.PageControl1->currentWidget(), page);
}

// Clicks a catalogue cell as the user does.
void clickCell(ThumbnailView* view, int index)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(index).center());
}

QRect hairPlace(TFormMain& form)
{
    return form.HairFit->overlay()->ImageHair->geometry();
}

} // namespace

class TestHairstylePage : public QObject
{
    Q_OBJECT

private slots:
    // Category by list and by typing, selection by mouse and keys, colour, reset, delete.
    void journey()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        HairstylePage* page = form.HairstylePage1;
        ThumbnailView* catalogue = page->ImageEnMView1;
        HairOverlay* overlay = form.HairFit->overlay();
        QCOMPARE(catalogue->count(), 4);
        QVERIFY(overlay->Hair.FileName.endsWith("Short/000.jpg"));

        // The category from the list, opened with its arrow: Medium.
        QComboBox* box = page->cbHairDir;
        auto chooseFromList = [&](int index) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
            QTRY_VERIFY(box->view()->isVisible());
            // A list that has just dropped down takes no release, so a click cannot choose
            // by accident: the user's click comes a moment later.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {},
                              box->view()->visualRect(box->model()->index(index, 0)).center());
            QTRY_VERIFY(!box->view()->isVisible());
        };
        chooseFromList(1);
        QCOMPARE(catalogue->count(), 2);
        QVERIFY(overlay->Hair.FileName.endsWith("Medium/000.jpg"));
        // Typed text names no category: the install directory, which holds no hairstyles.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        keyClick(Qt::Key_X);
        QCOMPARE(catalogue->count(), 0);
        chooseFromList(0);
        QCOMPARE(catalogue->count(), 4);

        // Select with the mouse, then with the keys.
        clickCell(catalogue, 2);
        QVERIFY(overlay->Hair.FileName.endsWith("Short/002.jpg"));
        QCOMPARE(QApplication::focusWidget(), catalogue);
        keyClick(Qt::Key_Right);
        QVERIFY(overlay->Hair.FileName.endsWith("Short/003.jpg"));
        keyClick(Qt::Key_Home);
        QVERIFY(overlay->Hair.FileName.endsWith("Short/000.jpg"));

        // A colour from the colour box tints the hair; the reset button gives the default back.
        const QImage tinted = overlay->ImageHair->picture();
        QTest::mouseClick(page->HSVBoxHair, Qt::LeftButton, {}, page->HSVBoxHair->rect().center());
        QVERIFY(overlay->ImageHair->picture() != tinted);
        QTest::mouseClick(page->bColorReset, Qt::LeftButton);
        QCOMPARE(overlay->ImageHair->picture(), tinted);

        // Delete: No keeps the file, Yes deletes it.
        catalogue->setFocus();
        keyClick(Qt::Key_End);
        t.dialogs.answers = {DialogService::No, DialogService::Yes};
        keyClick(Qt::Key_Delete);
        QVERIFY(QFile::exists(t.path("Short/003.jpg")));
        QCOMPARE(catalogue->count(), 4);
        keyClick(Qt::Key_Delete);
        QVERIFY(!QFile::exists(t.path("Short/003.jpg")));
        QCOMPARE(catalogue->count(), 3);
        QCOMPARE(t.dialogs.texts(), QStringList({"Do you want to delete the hairstyle?",
                                                 "Do you want to delete the hairstyle?"}));
    }

    // Delete in the catalogue, as the user presses it: Shift+Delete too, and the hairstyle
    // that took the deleted one's place is selected while the face keeps the hair it wore;
    // other keys ask nothing; a hairstyle that cannot be deleted as a file only leaves the
    // list; with the keyboard elsewhere, or nothing left in the list, Delete asks nothing.
    void deleteKeyInTheCatalogue()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        ThumbnailView* catalogue = form.HairstylePage1->ImageEnMView1;
        HairOverlay* overlay = form.HairFit->overlay();
        auto files = [&t] { return QDir(t.path("Short")).entryList(QDir::Files, QDir::Name); };
        clickCell(catalogue, 1);
        QVERIFY(overlay->Hair.FileName.endsWith("Short/001.jpg"));
        QCOMPARE(QApplication::focusWidget(), catalogue);

        t.dialogs.answers = {DialogService::Yes, DialogService::Yes, DialogService::Yes};
        keyClick(Qt::Key_Backspace);
        keyClick(Qt::Key_D, Qt::ControlModifier);
        QVERIFY(t.dialogs.calls.isEmpty());
        keyClick(Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(t.dialogs.texts(), QStringList{"Do you want to delete the hairstyle?"});
        QCOMPARE(t.dialogs.calls.at(0).kind, DialogCall::WarningYesNo);
        QCOMPARE(files(), (QStringList{"000.jpg", "002.jpg", "003.jpg"}));
        QCOMPARE(catalogue->count(), 3);
        QCOMPARE(catalogue->selectedIndex(), 1);
        QVERIFY(overlay->Hair.FileName.endsWith("Short/001.jpg"));

        // The last one deleted: the new last is selected.
        keyClick(Qt::Key_End);
        keyClick(Qt::Key_Delete);
        QCOMPARE(files(), (QStringList{"000.jpg", "002.jpg"}));
        QCOMPARE(catalogue->selectedIndex(), 1);

        // Something that is not a file now lies where 000.jpg was listed: it leaves the list
        // and stays on disk, with no message but the question.
        QVERIFY(QFile::remove(t.path("Short/000.jpg")));
        QVERIFY(t.makeDir(QStringLiteral("Short/000.jpg/inside")));
        clickCell(catalogue, 0);
        keyClick(Qt::Key_Delete);
        QCOMPARE(catalogue->count(), 1);
        QVERIFY(QFileInfo(t.path("Short/000.jpg")).isDir());
        QCOMPARE(t.dialogs.calls.size(), 3);

        // The keyboard elsewhere: Delete asks nothing and takes nothing.
        for (int tabs = 0; tabs < 20 && QApplication::focusWidget() == catalogue; ++tabs)
            keyClick(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != catalogue);
        QVERIFY(QApplication::focusWidget() != form.Gallery->ImageEnMViewPreview);
        t.dialogs.answers = {DialogService::Yes, DialogService::Yes};
        keyClick(Qt::Key_Delete);
        QCOMPARE(t.dialogs.calls.size(), 3);
        QCOMPARE(catalogue->count(), 1);

        // The last hairstyle deleted, Delete on the empty list asks nothing.
        clickCell(catalogue, 0);
        keyClick(Qt::Key_Delete);
        QCOMPARE(catalogue->count(), 0);
        QCOMPARE(t.dialogs.calls.size(), 4);
        keyClick(Qt::Key_Delete);
        QCOMPARE(t.dialogs.calls.size(), 4);
    }

    // A hairstyle without its owner's write bit is read-only: Delete leaves the file.
    void deleteKeepsReadOnlyHairstyles()
    {
        TestContext t;
        install(t);
        QVERIFY(QFile::setPermissions(t.path("Short/001.jpg"),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        TFormMain form(t);
        showActive(form);
        ThumbnailView* catalogue = form.HairstylePage1->ImageEnMView1;
        clickCell(catalogue, 1);
        t.dialogs.answers = {DialogService::Yes};
        keyClick(Qt::Key_Delete);
        QVERIFY(QFile::exists(t.path("Short/001.jpg")));
        QFile::setPermissions(t.path("Short/001.jpg"), QFile::ReadOwner | QFile::WriteOwner);
    }

    // A held frame button moves the hair only while it is held: a tab switch, a dialog
    // opened by a shortcut, or a menu or list popup that takes the release ends the hold.
    void frameHoldEndsWithThePress_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::newRow("tab switched with the keyboard") << "tab";
        QTest::newRow("dialog opened by a shortcut") << "dialog";
        QTest::newRow("menu opened with Alt+M") << "menu";
        QTest::newRow("category list dropped down with Alt+Down") << "list";
    }
    void frameHoldEndsWithThePress()
    {
        QFETCH(QString, interruption);
        TestContext t;
        install(t);
        TFormMain form(t);
        TFormOpenFace openFace(t, &form);
        TMainForms forms;
        forms.FormOpenFace = &openFace;
        form.setForms(forms);
        showActive(form);
        form.HairstylePage1->ImageEnMView1->setFocus();
        if (interruption == "list")
            form.HairstylePage1->cbHairDir->setFocus();
        FrameButton* stretch = form.PanelFrameControls->b7;
        const QRect start = hairPlace(form);
        QTest::mousePress(stretch, Qt::LeftButton);
        QTRY_VERIFY(hairPlace(form).width() >= start.width() + 4);
        if (interruption == "menu" || interruption == "list") {
            // The popup takes the release, then Esc closes it (and the menu bar's focus).
            if (interruption == "menu")
                keyClick(Qt::Key_M, Qt::AltModifier);
            else
                keyClick(Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QWidget* popup = QApplication::activePopupWidget();
            QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(popup->width() / 2, 2));
            keyClick(Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            keyClick(Qt::Key_Escape);
            const QRect stopped = hairPlace(form);
            QTest::qWait(400);
            QCOMPARE(hairPlace(form), stopped);
            QVERIFY(!stretch->isDown());
            return;
        }
        if (interruption == "tab") {
            keyClick(Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(form.PageControl1->currentWidget(), form.TabSheetMakeup);
        } else {
            t.modal.enqueue([&](QDialog* dialog) {
                blockBriefly(*dialog);
                return int(QDialog::Rejected);
            });
            keyClick(Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(t.modal.shown.size(), 1);
        }
        const QRect stopped = hairPlace(form);
        QTest::qWait(400);
        QCOMPARE(hairPlace(form), stopped);
        QVERIFY(!stretch->isDown());
        QTest::mouseRelease(stretch, Qt::LeftButton);
        QCOMPARE(hairPlace(form), stopped);
    }

    // The window's shortcuts work whichever control has the focus; Tab never lands in a
    // control nobody sees.
    void shortcutsWhateverHasTheFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("category box") << "category";
        QTest::newRow("two Tabs from the gallery strip") << "tabs";
    }
    void shortcutsWhateverHasTheFocus()
    {
        QFETCH(QString, focus);
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        if (focus == "category") {
            QTest::mouseClick(form.HairstylePage1->cbHairDir->lineEdit(), Qt::LeftButton);
        } else {
            QTest::mouseClick(form.Gallery->ImageEnMViewPreview->viewport(), Qt::LeftButton);
            keyClick(Qt::Key_Tab);
            keyClick(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != form.edFrame);
            QVERIFY(QApplication::focusWidget()->isVisible());
        }
        QSignalSpy added(form.MenuAdd, &QAction::triggered);
        QSignalSpy exported(form.MenuExport, &QAction::triggered);
        keyClick(Qt::Key_A, Qt::ControlModifier);
        keyClick(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(added.size(), 1);
        QCOMPARE(exported.size(), 1);
    }

    // Both thumbnail views have the cells of the window's design, 48 x 66 and 53 x 73.
    void thumbnailCellSizes()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        ThumbnailView* catalogue = form.HairstylePage1->ImageEnMView1;
        ThumbnailView* strip = form.Gallery->ImageEnMViewPreview;
        QCOMPARE(QSize(catalogue->thumbWidth(), catalogue->thumbHeight()), QSize(48, 66));
        QCOMPARE(QSize(strip->thumbWidth(), strip->thumbHeight()), QSize(53, 73));
        QCOMPARE(catalogue->cellRect(1).topLeft() - catalogue->cellRect(0).topLeft(),
                 QPoint(48 + 3, 0));
    }

    // The slide show flashes its button; the Make-up tab stops the show and the button is up.
    void slideShowButtonRisesWhenStopped()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        auto* button =
            qobject_cast<QAbstractButton*>(form.ToolBar1->widgetForAction(form.tbRandomShow));
        QVERIFY(button);
        form.MenuSlideShow->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(button->isDown(), 5000);
        clickTab(form, form.TabSheetMakeup);
        QVERIFY(!form.RandomShow1->Timer1->isActive());
        QVERIFY(!button->isDown());
    }

    // Soft hair edges from the View menu: the face view and the gallery's picture both fade
    // the hair's outline, and the choice is remembered for the next start.
    void softHairEdgesFromTheMenu()
    {
        TestContext t;
        install(t);
        auto gallerySees = [](TFormMain& form) {
            const QImage shown =
                form.Makeup1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage composed = form.Gallery->composedPicture();
            return composed.copy(QRect(QPoint(0, 0), shown.size())) == shown;
        };
        QImage hard;
        {
            TFormMain form(t);
            showActive(form);
            QVERIFY(!form.MenuSoftEdges->isChecked());
            hard = form.Gallery->composedPicture();
            QVERIFY(gallerySees(form));

            QAction* viewMenu = nullptr;
            for (QAction* action : form.menuBar()->actions())
                if (action->menu() && action->menu()->actions().contains(form.MenuSoftEdges))
                    viewMenu = action;
            QVERIFY(viewMenu);
            QTest::mouseClick(form.menuBar(), Qt::LeftButton, {},
                              form.menuBar()->actionGeometry(viewMenu).center());
            QTRY_VERIFY(viewMenu->menu()->isVisible());
            QTest::mouseClick(viewMenu->menu(), Qt::LeftButton, {},
                              viewMenu->menu()->actionGeometry(form.MenuSoftEdges).center());
            QTRY_VERIFY(!viewMenu->menu()->isVisible());
            QVERIFY(form.MenuSoftEdges->isChecked());
            QVERIFY(form.HairFit->overlay()->SoftEdges());
            QCOMPARE(t.settings().value("SoftHairEdges").toBool(), true);

            // Only pixels at the hair's outline change, and the gallery takes them as shown.
            const QImage soft = form.Gallery->composedPicture();
            QVERIFY(gallerySees(form));
            const QImage hair = form.HairFit->overlay()->undoState();
            int changed = 0;
            for (int y = 0; y < soft.height(); ++y)
                for (int x = 0; x < soft.width(); ++x) {
                    if (soft.pixel(x, y) == hard.pixel(x, y))
                        continue;
                    ++changed;
                    // A pixel the hair leaves out, with hair two around it at most.
                    bool nearOutline = hair.pixel(x, y) == qRgb(255, 255, 255);
                    bool hairBeside = false;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            const QPoint p(x + dx, y + dy);
                            hairBeside |=
                                hair.rect().contains(p) && hair.pixel(p) != qRgb(255, 255, 255);
                        }
                    QVERIFY2(nearOutline && hairBeside,
                             qPrintable(QString("(%1, %2)").arg(x).arg(y)));
                }
            QVERIFY(changed > 100);
        }
        TFormMain again(t);
        showActive(again);
        QVERIFY(again.MenuSoftEdges->isChecked());
        QVERIFY(again.HairFit->overlay()->SoftEdges());
        QVERIFY(again.Gallery->composedPicture() != hard);
    }

    // Natural hair from the View menu: a pale pick that erases the classic hair gives light
    // hair instead, the gallery takes the hair as shown, the frame buttons place it as before,
    // and the choice is remembered for the next start.
    void naturalHairFromTheMenu()
    {
        TestContext t;
        install(t);
        auto gallerySees = [](TFormMain& form) {
            const QImage shown =
                form.Makeup1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage composed = form.Gallery->composedPicture();
            return composed.copy(QRect(QPoint(0, 0), shown.size())) == shown;
        };
        // A fringe over the forehead, where the face is not white.
        QImage fringe(228, 314, QImage::Format_RGB32);
        fringe.fill(Qt::white);
        for (int y = 105; y < 135; ++y)
            for (int x = 70; x < 160; ++x)
                fringe.setPixel(x, y, qRgb(150, 75, 50));
        QVERIFY(fringe.save(t.path("Short/004.jpg"), "JPG", 95));
        const QRect band(75, 110, 80, 20);
        // Pixels of the fringe that show something else than the bare face.
        auto hairShown = [band](TFormMain& form) {
            const QImage shown =
                form.Makeup1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage face = form.Makeup1->picture().convertToFormat(QImage::Format_RGB32);
            int n = 0;
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x) {
                    const QRgb a = shown.pixel(x, y), b = face.pixel(x, y);
                    n += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                     std::abs(qBlue(a) - qBlue(b)) >
                                 30
                             ? 1
                             : 0;
                }
            return n;
        };
        {
            TFormMain form(t);
            showActive(form);
            HairstylePage* page = form.HairstylePage1;
            clickCell(page->ImageEnMView1, 4);
            HsvColorBox* box = page->HSVBoxHair;
            const QPoint pale = box->squareRect().topLeft() + QPoint(1, 1);
            QTest::mouseClick(box, Qt::LeftButton, {}, pale);
            // The classic tint clamps the hair to white, the transparent colour.
            QCOMPARE(hairShown(form), 0);

            QVERIFY(!form.MenuNaturalHair->isChecked());
            QAction* viewMenu = nullptr;
            for (QAction* action : form.menuBar()->actions())
                if (action->menu() && action->menu()->actions().contains(form.MenuNaturalHair))
                    viewMenu = action;
            QVERIFY(viewMenu);
            QTest::mouseClick(form.menuBar(), Qt::LeftButton, {},
                              form.menuBar()->actionGeometry(viewMenu).center());
            QTRY_VERIFY(viewMenu->menu()->isVisible());
            QTest::mouseClick(viewMenu->menu(), Qt::LeftButton, {},
                              viewMenu->menu()->actionGeometry(form.MenuNaturalHair).center());
            QTRY_VERIFY(!viewMenu->menu()->isVisible());
            QVERIFY(form.MenuNaturalHair->isChecked());
            QVERIFY(form.HairFit->overlay()->Natural());
            QVERIFY(!form.MenuSoftEdges->isEnabled());
            QCOMPARE(t.settings().value("NaturalHair").toBool(), true);

            // The same pale pick is now pale hair, and nothing of it is black.
            QVERIFY2(hairShown(form) > band.width() * band.height() * 9 / 10,
                     qPrintable(QString::number(hairShown(form))));
            const QImage shown =
                form.Makeup1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int dark = 0;
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    dark += qGray(shown.pixel(x, y)) < 150 ? 1 : 0;
            QCOMPARE(dark, 0);
            QVERIFY(gallerySees(form));

            // A darker pick retints it from the same hair.
            QTest::mouseClick(box, Qt::LeftButton, {},
                              box->squareRect().bottomRight() - QPoint(4, 12));
            QVERIFY(gallerySees(form));

            // Frame buttons step the frame exactly as in the classic look: from the whole face
            // picture, one step wider puts the picture one pixel inside the grown frame.
            const QRect before = hairPlace(form);
            QCOMPARE(before, QRect(0, 0, 228, 314));
            FrameButton* wider = form.PanelFrameControls->b7;
            QTest::mouseClick(wider, Qt::LeftButton, {}, wider->rect().center());
            QCOMPARE(hairPlace(form), QRect(0, 1, 228, 312));
            QVERIFY(gallerySees(form));
        }
        TFormMain again(t);
        showActive(again);
        QVERIFY(again.MenuNaturalHair->isChecked());
        QVERIFY(again.HairFit->overlay()->Natural());
    }

    // With soft edges, a pale pick that turns the whole hair into the transparent colour
    // leaves the face bare, as without them: neither the view nor the gallery picture gets
    // the black that an edge pixel with no hair beside it used to be filled with.
    void softEdgesPalePickLeavesNoBlack()
    {
        TestContext t;
        install(t);
        t.settings().setValue("SoftHairEdges", true);
        TFormMain form(t);
        showActive(form);
        HairstylePage* page = form.HairstylePage1;
        clickCell(page->ImageEnMView1, 3);
        HsvColorBox* box = page->HSVBoxHair;
        QTest::mouseClick(box, Qt::LeftButton, {}, box->squareRect().topLeft() + QPoint(1, 1));
        const HairTint tint = form.HairFit->overlay()->Hair.Tint;
        QVERIFY2(tint.Red > 240 && tint.Green > 240 && tint.Blue > 240,
                 qPrintable(QString("%1 %2 %3").arg(tint.Red).arg(tint.Green).arg(tint.Blue)));
        keyClick(Qt::Key_A, Qt::ControlModifier);
        const QImage saved(t.path("Preview/0001.jpg"));
        QVERIFY(!saved.isNull());
        const QImage face = form.Makeup1->picture().convertToFormat(QImage::Format_RGB32);
        const QImage shown =
            form.Makeup1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The fixture's hair: a band over the top and two sides, on the face's white ground.
        int darkened = 0;
        int darkenedOnScreen = 0;
        for (int y = 20; y < 120; ++y)
            for (int x = 40; x < 188; ++x) {
                if (!(y < 60 || x < 60 || x >= 168))
                    continue;
                darkened += qGray(saved.pixel(x, y)) + 60 < qGray(face.pixel(x, y)) ? 1 : 0;
                darkenedOnScreen += qGray(shown.pixel(x, y)) + 60 < qGray(face.pixel(x, y)) ? 1 : 0;
            }
        QCOMPARE(darkened, 0);
        QCOMPARE(darkenedOnScreen, 0);
    }

    // F1 on an item of a submenu closes the whole menu before the help shows.
    void f1OnSubmenuItemClosesTheMenu()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        QMenu* file = form.menuBar()->actions().first()->menu();
        QVERIFY(file);
        QTest::mouseClick(form.menuBar(), Qt::LeftButton, {},
                          form.menuBar()->actionGeometry(file->menuAction()).center());
        QTRY_VERIFY(file->isVisible());
        QMenu* open = file->actions().first()->menu();
        file->setActiveAction(open->menuAction());
        QTest::keyClick(file, Qt::Key_Right);
        QTRY_VERIFY(open->isVisible());
        open->setActiveAction(form.OpenGraphicFile);
        QTest::keyClick(open, Qt::Key_F1);
        QCOMPARE(t.help.requests, QStringList{"context:8"});
        QVERIFY(!open->isVisible());
        QVERIFY(!file->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
};

QTEST_MAIN(TestHairstylePage)
#include "tst_hairstylepage.moc"
