#pragma once

// The hairstyle expert as its tests drive it: an expert over an install directory with every
// shape and category folder, a photograph opened in it, the category dialog's Save, and the
// clicks, presses and strokes of a user on it.

#include "ExpertFixtures.h"
#include "PictureControl.h"
#include "TFormAddHair.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"
#include "TestContext.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace AddHairFixture {

using namespace ExpertFixtures;

struct Expert
{
    TestContext t;
    std::unique_ptr<TFormAddHair> form;
};

// An expert over an install directory with every shape and the five category folders, shown.
inline std::unique_ptr<Expert> makeExpert()
{
    auto e = std::make_unique<Expert>();
    if (!writeAllShapes(e->t))
        qFatal("cannot write the shapes");
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male"})
        e->t.makeDir(QString::fromLatin1(folder));
    e->form = std::make_unique<TFormAddHair>(e->t.context());
    e->form->show();
    return e;
}

// Opens a photograph of the given size through the open dialog.
inline void openPhoto(Expert& e, const QImage& photo, const QString& name = "photo.png")
{
    QVERIFY(photo.save(e.t.path(name)));
    e.t.dialogs.fileNames << e.t.path(name);
    e.form->bOpen->click();
    QCOMPARE(e.form->ImageFace->picture(), photo);
}

// A modal run of the category dialog that picks Item and presses Save.
inline ScriptedModalRunner::Script saveAs(int item)
{
    return [item](QDialog* dialog) {
        auto* category = qobject_cast<TFormSaveHair*>(dialog);
        category->RadioGroup1Items->button(item)->click();
        category->BitBtn1->click();
        return dialog->result();
    };
}

// Clicks a tool button as the user does.
inline void click(QToolButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A press in the picture area, which gives the frame box the keyboard.
inline void focusFrame(TFormAddHair& f)
{
    // Below the photograph and the template, where a press moves nothing.
    const QPoint free(5, f.FrameBoxFormat->height() - 5);
    QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {}, free);
}

// A stroke of the mouse over the picture, from and to pixels of the picture shown.
inline void stroke(TFormAddHair& f, QPoint from, QPoint to)
{
    // The frame box lies over the picture and takes the mouse.
    const auto onBox = [&f](QPoint p) {
        return f.FrameBoxFormat->mapFromGlobal(f.ImageFace->mapToGlobal(p));
    };
    QWidget* box = f.FrameBoxFormat;
    QTest::mousePress(box, Qt::LeftButton, {}, onBox(from));
    for (int i = 1; i <= 8; ++i) {
        const QPoint at = from + (to - from) * i / 8;
        QMouseEvent move(QEvent::MouseMove, onBox(at), box->mapToGlobal(onBox(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
    }
    QTest::mouseRelease(box, Qt::LeftButton, {}, onBox(to));
}

} // namespace AddHairFixture
