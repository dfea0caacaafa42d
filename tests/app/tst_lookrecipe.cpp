// The look's recipe as the user makes it: make-up from the Make-up page with the mouse, then
// Gallery > Save the look as PDF and Print the look from the menu.
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HsvColorBox.h"
#include "LookRecipe.h"
#include "MakeupPage.h"
#include "TFormMain.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "UserInput.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(t.copyFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), "Faces/Vessa.eff"));
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male", "Preview"})
        QVERIFY(t.makeDir(folder));
    QImage hair(228, 314, QImage::Format_RGB32);
    hair.fill(Qt::white);
    for (int y = 20; y < 100; ++y)
        for (int x = 40; x < 188; ++x)
            if (y < 50 || x < 55 || x >= 173)
                hair.setPixel(x, y, qRgb(90, 50, 30));
    QVERIFY(hair.save(t.path("Short/000.jpg"), "JPG", 95));
}

// Chooses an item of the Gallery menu with the mouse.
void galleryItem(TFormMain& form, QAction* item)
{
    QAction* gallery = nullptr;
    for (QAction* action : form.menuBar()->actions())
        if (action->menu() && action->menu()->actions().contains(item))
            gallery = action;
    QVERIFY(gallery);
    QTest::mouseClick(form.menuBar(), Qt::LeftButton, {},
                      form.menuBar()->actionGeometry(gallery).center());
    QTRY_VERIFY(gallery->menu()->isVisible());
    QTest::mouseClick(gallery->menu(), Qt::LeftButton, {},
                      gallery->menu()->actionGeometry(item).center());
    QTRY_VERIFY(!gallery->menu()->isVisible());
}

// A make-up button, then a colour at `at` (0..1 of the square) in the make-up colour box.
QColor colourWith(MakeupPage* page, QToolButton* button, QPointF at)
{
    QTest::mouseClick(button, Qt::LeftButton);
    HsvColorBox* box = page->HSVBoxMakeup;
    const QRect square = box->squareRect();
    QTest::mouseClick(box, Qt::LeftButton, {},
                      square.topLeft() +
                          QPoint(int(square.width() * at.x()), int(square.height() * at.y())));
    return box->color();
}

} // namespace

class TestLookRecipe : public QObject
{
    Q_OBJECT

private slots:
    void recipeFromTheMakeupPage()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        QTabBar* bar = form.PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(form.PageControl1->indexOf(form.TabSheetMakeup)).center());
        MakeupPage* page = form.MakeupPage1;
        colourWith(page, page->bEyes, {0.8, 0.5});
        // Another pick while the button is down changes that step's colour: no new step.
        HsvColorBox* box = page->HSVBoxMakeup;
        QTest::mouseClick(
            box, Qt::LeftButton, {},
            box->squareRect().topLeft() +
                QPoint(box->squareRect().width() * 6 / 10, box->squareRect().height() * 3 / 10));
        const QColor eyesAgain = box->color();
        const QColor lips = colourWith(page, page->bLipstick, {0.9, 0.3});
        // A lip line, taken off again with Undo.
        colourWith(page, page->bLipsLine, {0.5, 0.8});
        QTest::mouseClick(page->bUndoMakeup, Qt::LeftButton);

        const LookRecipe recipe = form.CurrentRecipe();
        QCOMPARE(recipe.HairCategory, QStringLiteral("Short"));
        QCOMPARE(recipe.HairNumber, 0);
        QCOMPARE(recipe.Before, form.Makeup1->loadedPicture());
        QStringList names;
        for (const RecipeStep& step : recipe.Steps)
            names << step.Name;
        QCOMPARE(names, QStringList({"Eye colour", "Lipstick"}));
        QCOMPARE(recipe.Steps[0].Colour.rgb(), eyesAgain.rgb());
        QCOMPARE(recipe.Steps[1].Colour.rgb(), lips.rgb());

        // Saved as a PDF file the user names.
        t.dialogs.fileNames = {t.path("look.pdf")};
        galleryItem(form, form.MenuSaveLookPdf);
        QFile pdf(t.path("look.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        // Both faces go in as pictures.
        QVERIFY2(pdf.size() > 20000, qPrintable(QString::number(pdf.size())));

        // Printed through the print dialog.
        const qsizetype made = t.printers.files.size();
        t.dialogs.printAnswers = {true};
        galleryItem(form, form.MenuPrintLook);
        QCOMPARE(t.printers.files.size(), made + 1);
        QVERIFY(QFile(t.printers.files.last()).size() > 20000);
        // A cancelled print dialog prints nothing.
        galleryItem(form, form.MenuPrintLook);
        QCOMPARE(t.printers.files.size(), made + 2);
        QVERIFY(!QFile::exists(t.printers.files.last()));

        // The page shows both faces and a swatch of each colour.
        QImage sheet(850, 1100, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        {
            QPainter painter(&sheet);
            DrawRecipePage(painter, QRectF(40, 40, 770, 1020), 100, recipe);
        }
        auto count = [&](const QColor& c) {
            int n = 0;
            for (int y = 0; y < sheet.height(); ++y)
                for (int x = 0; x < sheet.width(); ++x)
                    n += sheet.pixel(x, y) == c.rgb();
            return n;
        };
        QVERIFY2(count(lips) > 200, qPrintable(QString::number(count(lips))));
        QVERIFY(count(eyesAgain) > 200);
        const QColor tint(recipe.HairTint);
        QVERIFY(count(tint) > 200);
        // Before and after side by side under the title: the faces, the make-up on the second.
        int inked = 0, madeUp = 0;
        for (int y = 150; y < 440; ++y)
            for (int x = 40; x < 318; ++x) {
                const QRgb before = sheet.pixel(x, y), after = sheet.pixel(x + 297, y);
                inked += before != qRgb(255, 255, 255);
                madeUp += qRed(after) > qRed(before) + 40 && qGreen(after) + 20 < qGreen(before);
            }
        QVERIFY2(inked > 20000, qPrintable(QString::number(inked)));
        QVERIFY2(madeUp > 300, qPrintable(QString::number(madeUp)));
    }

    // Another face loaded starts an empty recipe.
    void newFaceStartsAnew()
    {
        TestContext t;
        install(t);
        TFormMain form(t);
        showActive(form);
        QTabBar* bar = form.PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(form.PageControl1->indexOf(form.TabSheetMakeup)).center());
        MakeupPage* page = form.MakeupPage1;
        colourWith(page, page->bEyes, {0.8, 0.5});
        QCOMPARE(form.CurrentRecipe().Steps.size(), 1);
        QTest::mouseClick(page->SpeedButton1, Qt::LeftButton);
        QVERIFY(form.CurrentRecipe().Steps.isEmpty());
    }
};

QTEST_MAIN(TestLookRecipe)
#include "tst_lookrecipe.moc"
