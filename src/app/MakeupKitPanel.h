#pragma once

#include "MakeupKit.h"

#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class HsvColorBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFocusFrame;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

// The make-up kit's small window beside the main window: the five kit steps, a colour box and
// an intensity slider for the chosen step, the eyeliner's thickness and wing, the looks, undo
// and the side-by-side picture for the gallery. It paints nothing itself: the main window
// listens to its signals.
class MakeupKitPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MakeupKitPanel(QWidget* parent = nullptr);
    ~MakeupKitPanel() override;

    std::array<QToolButton*, kKitStepCount> StepButtons{};
    HsvColorBox* ColorBox = nullptr;
    QFrame* ColorSwatch = nullptr;
    QSlider* IntensitySlider = nullptr;
    QLabel* IntensityLabel = nullptr;
    QSpinBox* LinerWidthBox = nullptr;
    QCheckBox* LinerWingBox = nullptr;
    QComboBox* FinishBox = nullptr;
    QList<QPushButton*> LookButtons;
    QPushButton* SurpriseButton = nullptr;
    QPushButton* UndoButton = nullptr;
    QPushButton* SideBySideButton = nullptr;
    QLabel* StatusLabel = nullptr;

    // Steps and looks work only with the face's landmarks; without them they are disabled, with
    // the reason as their tooltip and under the controls.
    void setAvailable(bool available, const QString& reason = QString());
    bool available() const { return m_available; }

    // The chosen step, if any, with its colour, intensity and eyeliner settings as shown.
    std::optional<KitStep> currentStep() const;
    KitStepSettings currentSettings() const;
    // The settings a step starts with: its own colour and a medium intensity.
    static KitStepSettings defaultSettings(KitStep step);
    static QString stepName(KitStep step);
    // The step's button caption, with its Alt key.
    static QString stepCaption(KitStep step);

signals:
    // A step button was clicked: a new coat of that step begins.
    void stepStarted(const KitStepSettings& settings);
    // The chosen step's colour, intensity or eyeliner settings changed.
    void stepChanged(const KitStepSettings& settings);
    void lookChosen(int index);
    // "Surprise me": a look drawn for the face's skin.
    void surpriseChosen();
    void undoClicked();
    void sideBySideClicked();
    // F1 in the kit's window.
    void helpRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void chooseStep(KitStep step);
    void showSettings(const KitStepSettings& settings);
    void settingsEdited();
    void updateEnabled();

    std::array<KitStepSettings, kKitStepCount> m_settings{};
    std::optional<KitStep> m_step;
    QButtonGroup* m_stepGroup = nullptr;
    QFocusFrame* m_focusFrame = nullptr;
    QMetaObject::Connection m_focusTracking;
    QString m_reason;
    bool m_available = false;
    bool m_showing = false; // controls being set from code: no signals
};
