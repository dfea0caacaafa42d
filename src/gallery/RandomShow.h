#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

struct AppContext;
class QAbstractButton;
class QTimer;
class TMakeup;

// What the random show needs of the main window.
class RandomShowHost
{
public:
    virtual ~RandomShowHost() = default;
    // Makes the Hairstyle page the active page and runs the page-change handling for it
    // (make-up mode left, frame box, hair overlay and frame buttons shown).
    virtual void ShowHairstylePage() = 0;
    // Loads the current face file into the make-up view, showing no message; false when the
    // face cannot be read.
    virtual bool LoadFaceQuietly() = 0;
    // The main window's make-up view.
    virtual TMakeup& Makeup() = 0;
    // Lays a hairstyle file over the face (threshold, transparent colour, tint); a missing file
    // leaves the previous hairstyle.
    virtual void LoadHairstyle(const QString& fileName) = 0;
    // Undoes the overlay's last processing step, which takes the tint off again.
    virtual void UndoHairProcessing() = 0;
    // Makes (Red, Green, Blue) the current hair colour and tints the overlay with it. The hair
    // colour box keeps showing its colour.
    virtual void ApplyHairTint(int red, int green, int blue) = 0;
    virtual void ShowHairOverlay() = 0;
    // The end of a timed show: the face reloaded from its file (the main window's reload, which
    // clears RandomMakeupApplied), and the default hair colour with the catalogue's selected
    // hairstyle.
    virtual void ReloadFace() = 0;
    virtual void RestoreDefaultHairColor() = 0;
};

// One click, one surprise look: the face reloaded from its file, random eyes, lipstick and
// (half of the time) lip line, and a random hairstyle of the first four categories in a random
// hair colour. A timed form shows nine looks a second apart and then returns to the face and
// hairstyle the user had.
class RandomShow : public QObject
{
    Q_OBJECT
public:
    // Hairstyles the show draws from: categories 1..4 ("Male" never), numbers 0..29.
    static constexpr int kCategories = 4;
    static constexpr int kHairstylesPerCategory = 30;
    static constexpr int kTimedLooks = 9;

    RandomShow(AppContext& context, RandomShowHost& host, QObject* parent = nullptr);

    // The tool button tbRandomShow: its pressed look is toggled by the timed show. Connect its
    // clicked() to tbRandomShowClick and its pressed() to tbRandomShowMouseDown.
    void setButton(QAbstractButton* button);

    // tbRandomShow was clicked: the Hairstyle page, then one random look.
    void tbRandomShowClick();
    // One random look; false when the face could not be loaded (nothing else is drawn then).
    bool ShowRandomLook();
    // A mouse button went down on tbRandomShow: the timed show stops.
    void tbRandomShowMouseDown();
    // Starts the timed show ("Slide show" of the Gallery menu) from its first tick.
    void SlideShowClick();
    // One tick of the timed show.
    void Timer1Timer();

    // The hairstyle file the last look asked for.
    const QString& lastHairstyleFile() const { return m_lastHairstyle; }

    // True after a random look; the main window's face reload clears it.
    bool RandomMakeupApplied = false;
    // Ticks of the running timed show.
    int RandomShowTicks = 0;
    // Disabled until the timed show starts; the main window stops it when the Make-up page
    // opens.
    QTimer* Timer1 = nullptr;

private:
    AppContext& m_context;
    RandomShowHost& m_host;
    QPointer<QAbstractButton> m_button;
    QString m_lastHairstyle;
};
