/*
 * Composes a random look from make-up, hairstyle and hair colour through the host interface, once
 * per click or repeatedly from a one-second timer. Clicks and ticks share tbRandomShowClick, so
 * both first bring up the Hairstyle page. The tick counter restarts with each timed show, and the
 * last tick stops the timer and hands the face and hair colour back to the host.
 */
#include "RandomShow.h"

#include "AppContext.h"
#include "FilePlaces.h"
#include "RandomSource.h"
#include "TMakeup.h"

#include <QAbstractButton>
#include <QTimer>

RandomShow::RandomShow(AppContext& context, RandomShowHost& host, QObject* parent)
    : QObject(parent), m_context(context), m_host(host)
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &RandomShow::Timer1Timer);
}

void RandomShow::setButton(QAbstractButton* button)
{
    m_button = button;
}

void RandomShow::tbRandomShowClick()
{
    m_host.ShowHairstylePage();
    ShowRandomLook();
}

bool RandomShow::ShowRandomLook()
{
    if (!m_host.LoadFaceQuietly())
        return false;
    TMakeup& makeup = m_host.Makeup();
    makeup.saveUndo();
    RandomSource& random = *m_context.random;
    makeup.ApplyRandomMakeup(random);

    random.randomize();
    const int category = random.next(kCategories) + 1;
    const int number = random.next(kHairstylesPerCategory);
    m_lastHairstyle = FilePlaces(m_context).hairstyleFile(category, number);
    m_host.LoadHairstyle(m_lastHairstyle);
    // Loading the hairstyle may tint it with the current hair colour; that step comes off first,
    // so the random tint is not laid over another one.
    m_host.UndoHairProcessing();

    // Red falls in 50..99, green in 0..59 and blue in 0..39, which keeps the colours dark and
    // mostly reddish.
    const int red = random.next(50) + 50;
    const int green = random.next(60);
    const int blue = random.next(40);
    m_host.ApplyHairTint(red, green, blue);
    m_host.ShowHairOverlay();
    RandomMakeupApplied = true;
    return true;
}

void RandomShow::tbRandomShowMouseDown()
{
    Timer1->stop();
}

void RandomShow::SlideShowClick()
{
    RandomShowTicks = 0;
    Timer1->start();
}

void RandomShow::Timer1Timer()
{
    // The look itself, not a click on the button: a click would press it, and pressing the
    // button is how the user stops the show.
    tbRandomShowClick();
    // Each tick flips the pressed look, so after nine ticks a button that began raised is down;
    // the end of the show raises it explicitly.
    if (m_button)
        m_button->setDown(!m_button->isDown());
    ++RandomShowTicks;
    if (RandomShowTicks >= kTimedLooks) {
        Timer1->stop();
        m_host.ReloadFace();
        if (m_button)
            m_button->setDown(false);
        m_host.RestoreDefaultHairColor();
    }
}
