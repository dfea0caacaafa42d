#pragma once

// The face expert as its tests drive it: an expert over an install directory with every shape,
// and the clicks and strokes a user makes on it.

#include "ExpertFixtures.h"
#include "TFormFaceExpert.h"
#include "TMakeup.h"
#include "TestContext.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace FaceExpertFixture {

using namespace ExpertFixtures;

struct Expert
{
    TestContext t;
    std::unique_ptr<TFormFaceExpert> form;
};

// An expert over an install directory with all five shapes, prepared with a face of the
// given size and colour, and shown.
inline std::unique_ptr<Expert> makeExpert(QSize faceSize = QSize(228, 314),
                                          QColor faceColour = QColor(30, 60, 90),
                                          QSize shapeSize = QSize(228, 314))
{
    auto e = std::make_unique<Expert>();
    if (!writeAllShapes(e->t, shapeSize))
        qFatal("cannot write the shapes");
    e->form = std::make_unique<TFormFaceExpert>(e->t.context());
    e->form->PrepareFace(filled(faceSize, faceColour));
    e->form->show();
    return e;
}

inline void clickTab(TFormFaceExpert& form, int index)
{
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

inline void stroke(TMakeup& view, QPoint from, QPoint to)
{
    view.MouseDown(Qt::LeftButton, {}, from.x(), from.y());
    const int steps = 10;
    for (int i = 0; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        view.MouseMove({}, p.x(), p.y());
    }
    view.MouseUp(Qt::LeftButton, {}, to.x(), to.y());
}

// Clicks a tool button as the user does.
inline void click(QToolButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A stroke with the left button held on the make-up view.
inline void drag(TMakeup& view, QPoint from, QPoint to)
{
    QWidget* surface = view.viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(surface, from + (to - from) * i / steps);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

} // namespace FaceExpertFixture
