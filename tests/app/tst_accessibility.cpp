// What a screen reader, a keyboard user and a dark desktop get from the main window: names and
// items through Qt's accessibility interface, Tab through every group of buttons with a focus
// that shows, and glyphs that stay clear on a dark palette. Real keys on the focused widget
// and grabbed pixels.
#include "DesktopPalette.h"
#include "FrameControls.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "HsvColorBox.h"
#include "Icons.h"
#include "MakeupPage.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "ThumbnailView.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

void install(TestContext& t, int hairstyles = 0)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Faces/Vessa.eff"));
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male", "Preview"})
        QVERIFY(t.makeDir(folder));
    for (int i = 0; i < hairstyles; ++i) {
        QImage hair(228, 314, QImage::Format_RGB32);
        hair.fill(Qt::white);
        hair.fill(QColor(90 + 10 * i, 50, 30));
        QVERIFY(hair.save(t.path(QStringLiteral("Short/%1.jpg").arg(i, 3, 10, QLatin1Char('0')))));
    }
}

void showPage(TFormMain& form, QWidget* page)
{
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(form.PageControl1->indexOf(page)).center());
    QCOMPARE(form.PageControl1->currentWidget(), page);
}

QList<QWidget*> toolBarButtons(TFormMain& form)
{
    QList<QWidget*> buttons;
    for (QAction* action : form.ToolBar1->actions())
        if (!action->isSeparator())
            buttons << form.ToolBar1->widgetForAction(action);
    return buttons;
}

QList<QWidget*> frameButtons(TFormMain& form)
{
    QList<QWidget*> buttons;
    for (FrameButton* button : form.PanelFrameControls->frameButtons())
        buttons << button;
    return buttons << form.PanelFrameControls->SpeedButton9 << form.PanelFrameControls->bFitToFace;
}

QList<QWidget*> makeupButtons(TFormMain& form)
{
    const MakeupPage* p = form.MakeupPage1;
    return {p->bOutline,     p->bEyes,       p->bLipstick,   p->bLipsLine,
            p->bPencil,      p->bBrushMidle, p->bBrushBig,   p->bUndoMakeup,
            p->SpeedButton1, p->bHelpMakeup, p->bFindRegions};
}

QList<QWidget*> galleryButtons(TFormMain& form)
{
    const GalleryPanel* g = form.Gallery;
    return {g->tbAddGalery,         g->tbExport,    g->tbPrint,
            g->ToolButton6,         g->ToolButton5, g->tbDeleteAll,
            g->tbShowGalleryThumbs, g->ToolButton4};
}

QString nameOf(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A palette as a dark desktop theme gives it: light text on dark windows and buttons.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

int lightness(QRgb rgb)
{
    return qGray(rgb);
}

// How far the drawing on a grabbed button stands out from the button: the number of pixels
// whose lightness lies at least `step` away from the button's own (its corner).
int inkPixels(const QImage& grabbed, int step)
{
    const QImage image = grabbed.convertToFormat(QImage::Format_RGB32);
    const int background = lightness(image.pixel(1, 1));
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(lightness(image.pixel(x, y)) - background) >= step)
                ++count;
    return count;
}

QImage grabbed(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::setActive(true); }

    // Every button of the main window and of both experts has a name a screen reader reads,
    // the text of its hint where it has one; the icon-only groups are all there. So has every
    // other control a reader meets in the windows' trees.
    void everyControlIsNamed()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        TFormFaceExpert faceExpert(t, &form);
        TFormAddHair hairExpert(t, &form);
        showActive(form);
        QCOMPARE(frameButtons(form).size(), 12);
        QCOMPARE(makeupButtons(form).size(), 11);
        QCOMPARE(galleryButtons(form).size(), 8);
        for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&faceExpert),
                                static_cast<QWidget*>(&hairExpert)}) {
            const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
            QVERIFY(buttons.size() > 10);
            for (QAbstractButton* button : buttons) {
                // Qt's own helpers (a tool bar's overflow arrow) name themselves.
                if (button->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QString name = nameOf(button);
                QVERIFY2(!name.isEmpty(),
                         qPrintable(window->objectName() + QLatin1Char('/') + button->objectName() +
                                    QLatin1Char(' ') + button->toolTip()));
                const QString hint = button->toolTip().section(QLatin1Char('\n'), 0, 0).trimmed();
                if (!hint.isEmpty() && button->text().isEmpty())
                    QCOMPARE(name, hint);
            }
        }
        // Every control a reader reaches in the window's tree has a name, on either page.
        for (QWidget* page : {form.TabSheetHairstyles, form.TabSheetMakeup}) {
            showPage(form, page);
            QStringList unnamed;
            std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
                static const QList<QAccessible::Role> controls = {
                    QAccessible::PushButton,     QAccessible::CheckBox, QAccessible::RadioButton,
                    QAccessible::ComboBox,       QAccessible::Slider,   QAccessible::SpinBox,
                    QAccessible::EditableText,   QAccessible::List,     QAccessible::ColorChooser,
                    QAccessible::Graphic,        QAccessible::PageTab,  QAccessible::ButtonMenu,
                    QAccessible::ButtonDropDown, QAccessible::ScrollBar};
                if (controls.contains(iface->role()) && !iface->state().invisible &&
                    iface->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << QStringLiteral("%1 %2")
                                   .arg(int(iface->role()))
                                   .arg(iface->object()
                                            ? iface->object()->objectName() + QLatin1Char(' ') +
                                                  iface->object()->metaObject()->className()
                                            : QString());
                for (int i = 0; i < iface->childCount(); ++i)
                    if (QAccessibleInterface* child = iface->child(i))
                        walk(child);
            };
            walk(QAccessible::queryAccessibleInterface(&form));
            if (page == form.TabSheetMakeup) {
                faceExpert.show();
                hairExpert.show();
                walk(QAccessible::queryAccessibleInterface(&faceExpert));
                walk(QAccessible::queryAccessibleInterface(&hairExpert));
            }
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        }
        QCOMPARE(nameOf(form.PanelFrameControls->b1), QStringLiteral("Move the hairstyle left"));
        QCOMPARE(nameOf(form.HairstylePage1->bColorReset),
                 QStringLiteral("Default hairstyle color"));
        QCOMPARE(nameOf(form.MakeupPage1->bEyes), QStringLiteral("Eyes colour selection"));
        QCOMPARE(nameOf(form.Gallery->ToolButton6), QStringLiteral("Go to first"));
    }

    // The views the program draws itself say what they are: the colour boxes are colour
    // choosers whose value is the colour (no "client", which readers call a filler), the catalogue
    // and the gallery are lists of named pictures, one per thumbnail, and the face is a graphic of
    // the picture's size.
    void compositeViewsExposeTheirContent()
    {
        TestContext t;
        install(t, 3);
        TFormMain form(t);
        showActive(form);
        keyClick(Qt::Key_A, Qt::ControlModifier);
        keyClick(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form.Gallery->ImageEnMViewPreview->count(), 2);

        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
        QVERIFY(window);
        // Each view is found in the tree from the window down.
        QList<QAccessibleInterface*> found;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
            found << iface;
            for (int i = 0; i < iface->childCount(); ++i)
                if (QAccessibleInterface* child = iface->child(i))
                    walk(child);
        };
        walk(window);
        QWidget* views[] = {form.HairstylePage1->HSVBoxHair, form.MakeupPage1->HSVBoxMakeup,
                            form.HairstylePage1->ImageEnMView1, form.Gallery->ImageEnMViewPreview,
                            form.Makeup1};
        for (QWidget* view : views) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
            QVERIFY(iface);
            QVERIFY2(found.contains(iface), qPrintable(view->objectName()));
            QVERIFY2(iface->role() != QAccessible::Client && iface->role() != QAccessible::NoRole,
                     qPrintable(view->objectName()));
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(view->objectName()));
        }

        // The colour boxes: their value follows the colour picked.
        HsvColorBox* box = form.HairstylePage1->HSVBoxHair;
        QAccessibleInterface* boxIface = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(boxIface->role(), QAccessible::ColorChooser);
        QCOMPARE(boxIface->text(QAccessible::Value), box->color().name());
        QTest::mouseClick(box, Qt::LeftButton, {}, box->squareRect().topLeft() + QPoint(20, 10));
        QCOMPARE(boxIface->text(QAccessible::Value), box->color().name());
        QVERIFY(boxIface->text(QAccessible::Description)
                    .contains(QStringLiteral("red %1").arg(box->red())));

        // The lists: one named item per thumbnail, the selected one selected.
        for (ThumbnailView* list :
             {form.HairstylePage1->ImageEnMView1, form.Gallery->ImageEnMViewPreview}) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
            QCOMPARE(iface->role(), QAccessible::List);
            QCOMPARE(iface->childCount(), list->count());
            QStringList names;
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface* item = iface->child(i);
                QVERIFY(item && item->isValid());
                QCOMPARE(item->role(), QAccessible::ListItem);
                QCOMPARE(item->parent(), iface);
                QCOMPARE(iface->indexOfChild(item), i);
                QCOMPARE(item->state().selected, i == list->selectedIndex());
                names << item->text(QAccessible::Name);
            }
            QVERIFY2(!names.contains(QString()), qPrintable(names.join(", ")));
            QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form.HairstylePage1->ImageEnMView1)
                     ->child(1)
                     ->text(QAccessible::Name),
                 QStringLiteral("Hairstyle 2"));
        QCOMPARE(QAccessible::queryAccessibleInterface(form.Gallery->ImageEnMViewPreview)
                     ->child(0)
                     ->text(QAccessible::Name),
                 QStringLiteral("Gallery picture 1"));
        // Pressed through the interface, a hairstyle is chosen as a click chooses it.
        ThumbnailView* catalogue = form.HairstylePage1->ImageEnMView1;
        QAccessibleActionInterface* press =
            QAccessible::queryAccessibleInterface(catalogue)->child(2)->actionInterface();
        QVERIFY(press);
        QVERIFY(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(catalogue->selectedIndex(), 2);
        QCOMPARE(form.HairFit->overlay()->Hair.FileName, catalogue->filePath(2));
        QVERIFY(QAccessible::queryAccessibleInterface(catalogue)->child(2)->state().selected);

        // A picture taken off the gallery is an item less.
        QTest::mouseClick(form.Gallery->ImageEnMViewPreview->viewport(), Qt::LeftButton, {},
                          form.Gallery->ImageEnMViewPreview->cellRect(0).center());
        keyClick(Qt::Key_Delete);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(form.Gallery->ImageEnMViewPreview)->childCount(),
            1);

        // The face: a graphic of the face picture, described by its file.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form.Makeup1);
        QCOMPARE(face->role(), QAccessible::Graphic);
        QCOMPARE(face->text(QAccessible::Description), QStringLiteral("Vessa.eff"));
        QAccessibleImageInterface* image = face->imageInterface();
        QVERIFY(image);
        QCOMPARE(image->imageSize(), form.Makeup1->picture().size());
    }

    // Tab goes through the tool bar, the frame buttons, the page and the gallery, in that order,
    // and every button it reaches shows that it has the focus.
    void tabReachesEveryGroup()
    {
        TestContext t;
        install(t, 2);
        TFormMain form(t);
        showActive(form);
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                showPage(form, form.TabSheetMakeup);
            QList<QWidget*> groups[] = {
                toolBarButtons(form), round == 0 ? frameButtons(form) : QList<QWidget*>(),
                round == 0 ? QList<QWidget*>{form.HairstylePage1->bColorReset,
                                             form.HairstylePage1->bHelpHairs,
                                             form.HairstylePage1->ImageEnMView1}
                           : makeupButtons(form),
                galleryButtons(form)};
            // A button nobody can press takes no focus.
            for (QList<QWidget*>& group : groups)
                group.removeIf([](QWidget* w) { return !w->isEnabled(); });
            // From the first button of the tool bar, reached with the keyboard.
            form.ToolBar1->widgetForAction(form.tbOpenFace)->setFocus(Qt::OtherFocusReason);
            keyClick(Qt::Key_Tab);
            keyClick(Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), form.ToolBar1->widgetForAction(form.tbOpenFace));
            QList<QWidget*> order;
            QWidget* first = QApplication::focusWidget();
            QVERIFY(first);
            QImage focusedLook;
            for (int i = 0; i < 120; ++i) {
                QWidget* focused = QApplication::focusWidget();
                const bool isButton = qobject_cast<QAbstractButton*>(focused) != nullptr;
                if (isButton)
                    focusedLook = grabbed(focused);
                order << focused;
                keyClick(Qt::Key_Tab);
                // The focus frame goes with the focus.
                if (isButton && QApplication::focusWidget() != focused)
                    QVERIFY2(grabbed(focused) != focusedLook,
                             qPrintable(focused->objectName() + " shows no focus"));
                if (QApplication::focusWidget() == first)
                    break;
            }
            QCOMPARE(QApplication::focusWidget(), first);
            int last = -1;
            for (const QList<QWidget*>& group : groups) {
                for (QWidget* button : group) {
                    QVERIFY2(order.contains(button), qPrintable(button->objectName()));
                    // Each group comes after the one before it.
                    QVERIFY2(order.indexOf(button) > last, qPrintable(button->objectName()));
                }
                if (!group.isEmpty()) {
                    int groupLast = -1;
                    for (QWidget* button : group)
                        groupLast = std::max(groupLast, int(order.indexOf(button)));
                    last = groupLast;
                }
            }
        }
        // Space on a frame button that has the keyboard moves the hairstyle as its click does.
        showPage(form, form.TabSheetHairstyles);
        form.PanelFrameControls->b3->setFocus(Qt::TabFocusReason);
        QWidget* hair = form.findChild<QWidget*>(QStringLiteral("ImageHair"));
        QVERIFY(hair);
        const QPoint before = hair->pos();
        keyClick(Qt::Key_Space);
        QVERIFY(hair);
        QVERIFY2(hair->x() > before.x(), qPrintable(QString::number(hair->x())));
    }

    // On a dark palette the glyphs are drawn in its light colours: the frame buttons around
    // the face and every icon of the window stand out from their buttons. Back on the light
    // palette they look as they did.
    void glyphsStayClearOnADarkPalette()
    {
        TestContext t;
        install(t, 1);
        TFormMain form(t);
        showActive(form);
        const QPalette light = QApplication::palette();
        QList<QWidget*> buttons = frameButtons(form);
        buttons.removeLast(); // Fit to this face, disabled without the landmark model
        QCOMPARE(buttons.size(), 11);
        const QList<QWidget*> icons =
            toolBarButtons(form) + galleryButtons(form) +
            QList<QWidget*>{form.HairstylePage1->bColorReset, form.HairstylePage1->bHelpHairs};
        QList<QImage> lightLooks;
        for (QWidget* button : buttons + icons)
            lightLooks << grabbed(button);
        for (QWidget* button : buttons) {
            // Dark lines on the light button.
            const QImage look = grabbed(button);
            QVERIFY2(inkPixels(look, 120) >= 8, qPrintable(button->objectName()));
        }

        // The widgets hear of a new palette through posted events, as from the desktop.
        QApplication::setPalette(darkPalette());
        QCoreApplication::processEvents();
        QVERIFY(Icons::isDark(form.PanelFrameControls->b1->palette()));
        for (QWidget* button : buttons + icons) {
            const QImage look = grabbed(button);
            QVERIFY2(lightness(look.pixel(1, 1)) < 100, qPrintable(button->objectName()));
            // The glyph's lines stand out as they do on the light palette.
            QVERIFY2(inkPixels(look, 120) >= 8,
                     qPrintable(button->objectName() +
                                QStringLiteral(": %1").arg(inkPixels(look, 120))));
        }
        // The outlines of the drawn icons are light too, where the light palette has them dark.
        const QImage lightIcon = Icons::render(QStringLiteral("first"), QSize(32, 32));
        const QImage darkIcon = Icons::render(QStringLiteral("first"), QSize(32, 32),
                                              Icons::lineInk(QApplication::palette(), QColor()));
        int outline = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (lightIcon.pixel(x, y) == qRgb(0x26, 0x36, 0x4a)) {
                    ++outline;
                    QVERIFY(lightness(darkIcon.pixel(x, y)) > 180);
                }
        QVERIFY(outline > 10);

        QApplication::setPalette(light);
        QCoreApplication::processEvents();
        qsizetype i = 0;
        for (QWidget* button : buttons + icons)
            QVERIFY2(grabbed(button) == lightLooks[i++], qPrintable(button->objectName()));
    }

    // A desktop that only states its preference for dark (the settings portal's colour scheme)
    // gets the dark palette, with its glyphs clear; no preference puts the light one back as
    // it was. A palette the desktop's theme made dark is left alone.
    void statedDarkPreferenceIsFollowed()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        const QPalette light = QApplication::palette();
        QToolButton* b1 = form.PanelFrameControls->b1;
        const QImage lightLook = grabbed(b1);

        DesktopPalette::followScheme(*qApp, 1);
        QCoreApplication::processEvents();
        QVERIFY(Icons::isDark(b1->palette()));
        QVERIFY(inkPixels(grabbed(b1), 120) >= 8);
        // The gallery strip, made in the light palette, takes the dark one's background.
        ThumbnailView* strip = form.Gallery->ImageEnMViewPreview;
        const QImage shown = grabbed(strip->viewport());
        QVERIFY2(lightness(shown.pixel(shown.width() / 2, shown.height() - 2)) < 100,
                 qPrintable(QString::number(
                     lightness(shown.pixel(shown.width() / 2, shown.height() - 2)))));

        DesktopPalette::followScheme(*qApp, 0);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::palette().color(QPalette::Button), light.color(QPalette::Button));
        QCOMPARE(grabbed(b1), lightLook);

        QApplication::setPalette(darkPalette());
        DesktopPalette::followScheme(*qApp, 1);
        DesktopPalette::followScheme(*qApp, 2);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 darkPalette().color(QPalette::Window));
        QApplication::setPalette(light);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
