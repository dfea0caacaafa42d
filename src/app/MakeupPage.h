#pragma once

#include "LookRecipe.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>

struct AppContext;
class FaceLandmarks;
class HsvColorBox;
class MakeupKit;
class MakeupKitPanel;
struct KitStepSettings;
class QFrame;
class QGroupBox;
class QSlider;
class QToolButton;
class TMakeup;

// The make-up kit's page of the help.
constexpr int kMakeupKitHelpContext = 16;

// What the Make-up page asks of the window it sits in.
class MakeupPageHost
{
public:
    // Loads the window's face file into the face view again; false when it cannot be loaded.
    virtual bool LoadCurrentFace() = 0;
    // Ends what held buttons of the window started (see TFormMain::EndHeldStates).
    virtual void EndHeldStates() = 0;
    // Adds the face as loaded and as it is now, side by side, to the gallery.
    virtual void MenuSideBySideClick() = 0;
    // The hair overlay and its frame give way to the make-up and come back.
    virtual void HideHairForMakeup() = 0;

protected:
    ~MakeupPageHost() = default;
};

// The content of the "Make-up" tab and its behaviour on the face view: the make-up colour box,
// the region, colour and brush buttons, undo, reload, "Find eyes and lips", the complexion
// slider, and the make-up kit's window with the kit placed on the face on view.
class MakeupPage : public QWidget
{
    Q_OBJECT
public:
    MakeupPage(AppContext& context, TMakeup* faceView, MakeupPageHost& host,
               QWidget* parent = nullptr);
    ~MakeupPage() override;

    // The Tags of the make-up buttons, which MakeupTag holds: the outline, the three region
    // colours, the pencil and the two brushes; TagNone while none was clicked.
    enum Tag
    {
        TagNone = 0,
        TagOutline = 11,
        TagEyes = 21,
        TagLipstick = 22,
        TagLipsLine = 23,
        TagPencil = 31,
        TagBrushMidle = 32,
        TagBrushBig = 33,
    };

    int MakeupTag = TagNone;
    bool BrushActive = false;

    QFrame* Panel4 = nullptr;
    HsvColorBox* HSVBoxMakeup = nullptr;
    QToolButton* bOutline = nullptr;
    QToolButton* bEyes = nullptr;
    QToolButton* bLipstick = nullptr;
    QToolButton* bLipsLine = nullptr;
    QFrame* PanelColor = nullptr;
    QToolButton* bPencil = nullptr;
    QToolButton* bBrushMidle = nullptr;
    QToolButton* bBrushBig = nullptr;
    QToolButton* bUndoMakeup = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* bHelpMakeup = nullptr;
    QToolButton* bFindRegions = nullptr;
    // The face landmarks behind "Find eyes and lips" and the kit; the model loads when the page
    // or the kit is first shown.
    FaceLandmarks* Landmarks = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QSlider* TrackBar1 = nullptr;

    // The make-up kit's window, made when first opened.
    MakeupKitPanel* MakeupKitPanel1 = nullptr;

    // The page became the current one, or gave way to the other.
    void PageShown();
    void PageHidden();

    void SetMakeupCursors(int tag);
    QToolButton* PressedMakeupButton() const;
    void bEyesClick(QToolButton* button);
    void HSVBoxMakeupChange(const QColor& colour);
    void bOutlineClick();
    void LeaveOutlineMode();
    // Outline mode on a face just made, with the regions proposed where the landmarks allow.
    void StartOutlining();
    // Writes outlines committed on the face on view (never a model face's); false, with the
    // reason shown, when the file cannot be written.
    bool SavePendingRegions();
    // Ends a hold of "Find eyes and lips" whose release will not come.
    void EndFindRegionsHold();
    // Proposes the eye and lip regions from the face's landmarks and commits them as drawn
    // outlines are committed, framed in yellow while the button is held down.
    void bFindRegionsPress();
    void bFindRegionsRelease();
    // Proposes and commits the regions, unframed; false when there is no face or no landmarks.
    bool ProposeRegions();
    // Enables "Find eyes and lips" when the landmarks are ready, with the reason when not.
    void UpdateFindRegionsButton();
    void TrackBar1Change(int position);
    void ResetComplexion();
    void bUndoMakeupClick();
    void SpeedButton1Click();
    void bHelpMakeupClick();

    // The make-up kit.
    void MenuMakeupKitClick();
    // Enables the kit for the face on view, finding its landmarks once per face, or disables it
    // with the reason.
    void UpdateMakeupKit();
    // The kit placed on the face on view; null when the face has no landmarks (yet).
    const MakeupKit* CurrentKit() const;
    void KitStepStarted(const KitStepSettings& settings);
    void KitStepChanged(const KitStepSettings& settings);
    void KitLookChosen(int index);
    void KitSurpriseChosen();
    // Whether the kit may paint on the face view now: outline mode is left for it, unless an
    // outline is half drawn, which is said and refused.
    bool KitMayPaint();

    // The colour of PanelColor, shown as the last picked make-up colour.
    QColor panelColor() const;

    // The make-up on the face on view, step by step as it went on, for the look's recipe:
    // what an undo took off again is left out, and a face loaded anew starts an empty list.
    QList<RecipeStep> RecipeSteps() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* makeupButton(const QString& icon, const QString& hint, int tag, QRect geometry,
                              bool checkable);
    void makeupButtonClicked(QToolButton* button);
    void setPanelColor(const QColor& colour);
    // Shows the kit's window beside the main window.
    void placeMakeupKit();
    // The recipe: a new undoable action with its steps, or the action under way changed.
    void recordAction(const QList<RecipeStep>& steps);
    void recordChange(const RecipeStep& step);
    RecipeStep kitRecipeStep(const KitStepSettings& settings, const QString& look = {}) const;

    AppContext& m_context;
    TMakeup* Makeup1;
    // The recipe's actions, each what one undo takes off; the face they were put on.
    QList<QList<RecipeStep>> m_recipe;
    qint64 m_recipeFace = 0;
    // Whether the last action is still under way (its colour may change), and whether an undo
    // has taken it off already (the single undo copy goes back no further).
    bool m_actionOpen = false;
    bool m_undone = false;
    MakeupPageHost& m_host;
    bool m_noFaceFound = false;     // the press of "Find eyes and lips" found no face
    bool m_findRegionsHeld = false; // "Find eyes and lips" is held down
    QList<QToolButton*> m_colourButtons;
    // The kit for the face on view and the loaded picture it was placed on.
    std::unique_ptr<MakeupKit> m_kit;
    QImage m_kitFace;
};
