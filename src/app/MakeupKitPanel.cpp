/*
 * Builds the make-up kit's tool window in code and keeps one settings record per step. A click on
 * a step button makes that step the chosen one, copies its record into the shared colour,
 * intensity, liner and finish controls and emits stepStarted. An edit to one of those controls
 * goes the other way: settingsEdited writes them all into the chosen step's record and emits
 * stepChanged. m_showing tells the two directions apart, so filling the controls does not count as
 * an edit. Whether the controls can be used depends on setAvailable and on a step having been
 * chosen.
 */
#include "MakeupKitPanel.h"

#include "HsvColorBox.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

MakeupKitPanel::MakeupKitPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MakeupKitPanel"));
    setWindowTitle(tr("Make-up kit"));
    // Records are indexed by the value of KitStep, here and in the rest of the class, so its
    // values have to run from 0 to kKitStepCount - 1 without gaps.
    for (int i = 0; i < kKitStepCount; ++i)
        m_settings[i] = defaultSettings(static_cast<KitStep>(i));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    // The steps: one button each; a click on the chosen one lays another coat.
    auto* steps = new QGridLayout;
    steps->setSpacing(4);
    m_stepGroup = new QButtonGroup(this);
    // A second click leaves the chosen button down, yet the button still emits clicked, which is
    // how another coat of the same step gets started.
    m_stepGroup->setExclusive(true);
    static const char* const names[kKitStepCount] = {
        "bKitBlush",      "bKitEyeshadow", "bKitEyeliner", "bKitBrows",
        "bKitTeeth",      "bKitLipstick",  "bKitLipLiner", "bKitEyeColour",
        "bKitFoundation", "bKitMascara",   "bKitContour",  "bKitHighlight"};
    for (int i = 0; i < kKitStepCount; ++i) {
        const auto step = static_cast<KitStep>(i);
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(names[i]));
        button->setText(stepCaption(step));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_stepGroup->addButton(button, i);
        steps->addWidget(button, i / 3, i % 3);
        StepButtons[i] = button;
        // clicked rather than toggled, because toggled would stay silent when the step that is
        // already down is clicked again.
        connect(button, &QToolButton::clicked, this, [this, step] { chooseStep(step); });
    }
    column->addLayout(steps);

    // The colour and the strength of the chosen step.
    auto* colourRow = new QHBoxLayout;
    ColorBox = new HsvColorBox(this);
    ColorBox->setObjectName(QStringLiteral("KitColorBox"));
    ColorBox->setFixedSize(182, 91);
    ColorBox->setToolTip(tr("Colour of the chosen step"));
    colourRow->addWidget(ColorBox);
    ColorSwatch = new QFrame(this);
    ColorSwatch->setObjectName(QStringLiteral("KitColorSwatch"));
    ColorSwatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ColorSwatch->setFixedSize(36, 91);
    ColorSwatch->setAutoFillBackground(true);
    ColorSwatch->setToolTip(tr("Colour of the chosen step"));
    colourRow->addWidget(ColorSwatch);
    colourRow->addStretch(1);
    column->addLayout(colourRow);

    auto* intensityRow = new QHBoxLayout;
    auto* intensityCaption = new QLabel(tr("&Intensity"), this);
    intensityRow->addWidget(intensityCaption);
    IntensitySlider = new QSlider(Qt::Horizontal, this);
    IntensitySlider->setObjectName(QStringLiteral("KitIntensity"));
    IntensitySlider->setRange(0, 100);
    IntensitySlider->setSingleStep(1);
    IntensitySlider->setPageStep(10);
    intensityCaption->setBuddy(IntensitySlider);
    intensityRow->addWidget(IntensitySlider, 1);
    IntensityLabel = new QLabel(this);
    IntensityLabel->setObjectName(QStringLiteral("KitIntensityValue"));
    IntensityLabel->setMinimumWidth(
        IntensityLabel->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 2);
    IntensityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    intensityRow->addWidget(IntensityLabel);
    column->addLayout(intensityRow);

    auto* linerRow = new QHBoxLayout;
    auto* widthCaption = new QLabel(tr("Line &thickness"), this);
    linerRow->addWidget(widthCaption);
    LinerWidthBox = new QSpinBox(this);
    LinerWidthBox->setObjectName(QStringLiteral("KitLinerWidth"));
    LinerWidthBox->setRange(1, 3);
    LinerWidthBox->setSuffix(tr(" px"));
    widthCaption->setBuddy(LinerWidthBox);
    linerRow->addWidget(LinerWidthBox);
    LinerWingBox = new QCheckBox(tr("&Wing"), this);
    LinerWingBox->setObjectName(QStringLiteral("KitLinerWing"));
    linerRow->addWidget(LinerWingBox);
    linerRow->addStretch(1);
    column->addLayout(linerRow);

    // How the lipstick catches the light.
    auto* finishRow = new QHBoxLayout;
    auto* finishCaption = new QLabel(tr("Lipstick finish"), this);
    finishRow->addWidget(finishCaption);
    FinishBox = new QComboBox(this);
    FinishBox->setObjectName(QStringLiteral("KitLipFinish"));
    // The item index is cast to and from LipFinish, so the items have to stay in the order of that
    // enumeration.
    FinishBox->addItems({tr("Matte"), tr("Satin"), tr("Gloss")});
    finishCaption->setBuddy(FinishBox);
    finishRow->addWidget(FinishBox);
    finishRow->addStretch(1);
    column->addLayout(finishRow);

    // The looks: each a set of steps, laid on in one click and taken off with one undo.
    auto* looks = new QGroupBox(tr("Looks"), this);
    auto* lookGrid = new QGridLayout(looks);
    lookGrid->setSpacing(4);
    const QList<KitLook>& all = KitLooks();
    // The steps and the other controls take the letters of the alphabet; the looks are numbered
    // and take their number as their Alt key.
    for (int i = 0; i < all.size(); ++i) {
        // The first look's caption is "&1 " and its name. Only the one character after the
        // ampersand is the Alt key, so a number of two digits would answer to its first digit.
        auto* button = new QPushButton(tr("&%1 %2").arg(i + 1).arg(all[i].Name), looks);
        button->setObjectName(QStringLiteral("bKitLook%1").arg(i));
        button->setAutoDefault(false);
        lookGrid->addWidget(button, i / 3, i % 3);
        LookButtons.append(button);
        connect(button, &QPushButton::clicked, this, [this, i] { emit lookChosen(i); });
    }
    // A look drawn from shades that suit the face's skin.
    SurpriseButton = new QPushButton(tr("&%1 Surprise me").arg(all.size() + 1), looks);
    SurpriseButton->setObjectName(QStringLiteral("bKitSurprise"));
    SurpriseButton->setAutoDefault(false);
    SurpriseButton->setToolTip(tr("A look in shades that suit the skin of this face"));
    lookGrid->addWidget(SurpriseButton, int(all.size()) / 3, int(all.size()) % 3);
    connect(SurpriseButton, &QPushButton::clicked, this, &MakeupKitPanel::surpriseChosen);
    column->addWidget(looks);

    auto* bottom = new QHBoxLayout;
    UndoButton = new QPushButton(tr("&Undo"), this);
    UndoButton->setObjectName(QStringLiteral("bKitUndo"));
    UndoButton->setAutoDefault(false);
    UndoButton->setToolTip(tr("Take the last step or look off again"));
    bottom->addWidget(UndoButton);
    SideBySideButton = new QPushButton(tr("&Side by side to gallery"), this);
    SideBySideButton->setObjectName(QStringLiteral("bKitSideBySide"));
    SideBySideButton->setAutoDefault(false);
    SideBySideButton->setToolTip(
        tr("Add the face as loaded and the face as it is now, side by side, to the gallery"));
    bottom->addWidget(SideBySideButton);
    column->addLayout(bottom);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("KitStatus"));
    StatusLabel->setWordWrap(true);
    column->addWidget(StatusLabel);

    auto* hint =
        new QLabel(tr("Hold Space or the Compare button to see the face as loaded."), this);
    hint->setWordWrap(true);
    hint->setEnabled(false);
    column->addWidget(hint);
    column->addStretch(1);

    // The buttons never take the keyboard, as in a tool palette: Space held in this window always
    // compares, and each button has its Alt key instead.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setFocusPolicy(Qt::NoFocus);
    // The slider and the thickness box show little or nothing of the keyboard focus in the
    // program's style; a frame round the control that has it tells where Tab has gone. The
    // colour box frames itself.
    m_focusFrame = new QFocusFrame(this);
    m_focusFrame->hide();
    // now is null when the focus leaves the program, and setWidget(nullptr) then takes the frame
    // off. The connection is kept so that the destructor can cut it.
    m_focusTracking =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            const bool framed = now && now->window() == this && now != ColorBox;
            m_focusFrame->setWidget(framed ? now : nullptr);
            m_focusFrame->setVisible(framed);
        });

    // Wired after the ranges are set: giving the thickness box its range of 1 to 3 already moves
    // it from 0 to 1, which is not an edit by the user.
    connect(ColorBox, &HsvColorBox::colorChanged, this, [this] { settingsEdited(); });
    connect(IntensitySlider, &QSlider::valueChanged, this, [this] { settingsEdited(); });
    connect(LinerWidthBox, &QSpinBox::valueChanged, this, [this] { settingsEdited(); });
    connect(LinerWingBox, &QCheckBox::toggled, this, [this] { settingsEdited(); });
    connect(FinishBox, &QComboBox::currentIndexChanged, this, [this] { settingsEdited(); });
    connect(UndoButton, &QPushButton::clicked, this, &MakeupKitPanel::undoClicked);
    connect(SideBySideButton, &QPushButton::clicked, this, &MakeupKitPanel::sideBySideClicked);

    showSettings(m_settings[0]);
    setAvailable(false);
}

// Qt would drop the connection by itself only in the QObject destructor. The child controls are
// deleted before that, in the QWidget destructor, when this class's own members are already gone,
// so the lambda has to be cut off here.
MakeupKitPanel::~MakeupKitPanel()
{
    // The controls going with the window move the focus; the frame is no longer to follow it.
    disconnect(m_focusTracking);
}

// Each letter after an ampersand has to differ from the other steps' and from those of Intensity
// (I), Line thickness (T), Wing (W), Undo (U) and Side by side (S). With a letter used twice, Alt
// would only move between the two controls instead of clicking one. A translation has to keep to
// this as well.
QString MakeupKitPanel::stepCaption(KitStep step)
{
    switch (step) {
    case KitStep::Blush:
        return tr("&Blush");
    case KitStep::Eyeshadow:
        return tr("Eyes&hadow");
    case KitStep::Eyeliner:
        return tr("Eye&liner");
    case KitStep::Brows:
        return tr("B&rows");
    case KitStep::Teeth:
        return tr("T&eeth whitening");
    case KitStep::Lipstick:
        return tr("Lipstic&k");
    case KitStep::LipLiner:
        return tr("Li&p liner");
    case KitStep::EyeColour:
        return tr("E&ye colour");
    case KitStep::Foundation:
        return tr("&Foundation");
    case KitStep::Mascara:
        return tr("Mas&cara");
    case KitStep::Contour:
        return tr("C&ontour");
    case KitStep::Highlight:
        return tr("Hi&ghlight");
    }
    return QString();
}

// Takes the caption and removes its ampersands, so "Eyes&hadow" becomes "Eyeshadow". They all go,
// so a caption cannot carry one as part of its text.
QString MakeupKitPanel::stepName(KitStep step)
{
    return stepCaption(step).remove(QLatin1Char('&'));
}

// Looks the step up in a table by its value, so a new step needs a row at the matching place. Only
// the colour and the intensity come from the table; thickness, wing and finish stay as
// KitStepSettings initialises them.
KitStepSettings MakeupKitPanel::defaultSettings(KitStep step)
{
    // Each step's own colour and intensity, in the order of KitStep.
    static constexpr struct
    {
        TColor Colour;
        int Intensity;
    } kDefaults[kKitStepCount] = {
        {MakeColorValue(214, 104, 112), 40}, // blush
        {MakeColorValue(150, 98, 80), 50},   // eyeshadow
        {MakeColorValue(32, 22, 22), 70},    // eyeliner
        {MakeColorValue(72, 46, 32), 50},    // brows
        {MakeColorValue(255, 255, 250), 50}, // teeth
        {MakeColorValue(176, 40, 60), 60},   // lipstick
        {MakeColorValue(140, 40, 50), 60},   // lip liner
        {MakeColorValue(70, 120, 170), 60},  // eye colour
        {MakeColorValue(214, 172, 148), 40}, // foundation
        {MakeColorValue(20, 16, 18), 70},    // mascara
        {MakeColorValue(150, 100, 80), 50},  // contour
        {MakeColorValue(255, 240, 225), 50}, // highlight
    };
    KitStepSettings settings;
    settings.Step = step;
    settings.Colour = kDefaults[static_cast<int>(step)].Colour;
    settings.Intensity = kDefaults[static_cast<int>(step)].Intensity;
    return settings;
}

std::optional<KitStep> MakeupKitPanel::currentStep() const
{
    return m_step;
}

// Before a step is chosen this gives Blush's record; ask currentStep when the difference matters.
KitStepSettings MakeupKitPanel::currentSettings() const
{
    return m_settings[static_cast<int>(m_step.value_or(KitStep::Blush))];
}

// Can be called again and again: each tooltip is built afresh from the name, so a reason from an
// earlier call does not linger or pile up. The step chosen before stays chosen while the kit is
// off.
void MakeupKitPanel::setAvailable(bool available, const QString& reason)
{
    m_available = available;
    m_reason = available ? QString() : reason;
    StatusLabel->setText(m_reason);
    StatusLabel->setVisible(!m_reason.isEmpty());
    for (int i = 0; i < kKitStepCount; ++i) {
        const QString name = stepName(static_cast<KitStep>(i));
        StepButtons[i]->setToolTip(m_reason.isEmpty() ? name : name + QLatin1Char('\n') + m_reason);
    }
    const QList<KitLook>& all = KitLooks();
    // Button i belongs to look i, because the constructor made the buttons from this same list.
    // The hint for a look of two steps is its name, a colon and, for instance, "Blush, Lipstick".
    for (int i = 0; i < LookButtons.size(); ++i) {
        QStringList steps;
        for (const KitStepSettings& step : all[i].Steps)
            steps.append(stepName(step.Step));
        const QString hint = tr("%1: %2").arg(all[i].Name, steps.join(QStringLiteral(", ")));
        LookButtons[i]->setToolTip(m_reason.isEmpty() ? hint : hint + QLatin1Char('\n') + m_reason);
    }
    updateEnabled();
}

// Works out the states from m_available and m_step, so it has to run after either changes. Undo
// and Side by side do not depend on these two and are not touched.
void MakeupKitPanel::updateEnabled()
{
    for (QToolButton* button : StepButtons)
        button->setEnabled(m_available);
    for (QPushButton* button : LookButtons)
        button->setEnabled(m_available);
    SurpriseButton->setEnabled(m_available);
    const bool editing = m_available && m_step.has_value();
    ColorBox->setEnabled(editing);
    IntensitySlider->setEnabled(editing);
    const bool liner = editing && m_step == KitStep::Eyeliner;
    LinerWidthBox->setEnabled(liner);
    LinerWingBox->setEnabled(liner);
    FinishBox->setEnabled(editing && m_step == KitStep::Lipstick);
}

// Accepting the ShortcutOverride makes Qt send F1 on as an ordinary key press instead of firing a
// shortcut; it then arrives in keyPressEvent, which emits helpRequested.
bool MakeupKitPanel::event(QEvent* event)
{
    // The main window's shortcuts reach into this window (Ctrl+K, Ctrl+A, ...), but F1 here
    // means the kit's own page, not the contents.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void MakeupKitPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape puts the kit away, as it does a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Nothing here asks for deletion on close, so the window is only hidden and the steps keep
        // their settings until it is shown again.
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        emit helpRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// m_step has to be set first, since updateEnabled reads it. The controls are filled without a
// stepChanged, so one click gives one signal, stepStarted. Clicking the chosen step again runs the
// same path with the settings as last edited.
void MakeupKitPanel::chooseStep(KitStep step)
{
    m_step = step;
    showSettings(m_settings[static_cast<int>(step)]);
    updateEnabled();
    emit stepStarted(m_settings[static_cast<int>(step)]);
}

// The flag keeps the setters from being taken for edits. Going from the lipstick at 60 to the
// eyeliner at 70, for example, the slider's setValue would otherwise run settingsEdited while the
// thickness box still shows the lipstick's width, and that width would be stored for the eyeliner.
void MakeupKitPanel::showSettings(const KitStepSettings& settings)
{
    m_showing = true;
    ColorBox->setColor(ToQColor(settings.Colour));
    QPalette palette = ColorSwatch->palette();
    palette.setColor(QPalette::Window, ToQColor(settings.Colour));
    ColorSwatch->setPalette(palette);
    IntensitySlider->setValue(settings.Intensity);
    IntensityLabel->setText(tr("%1 %").arg(settings.Intensity));
    LinerWidthBox->setValue(settings.LinerWidth);
    LinerWingBox->setChecked(settings.LinerWing);
    FinishBox->setCurrentIndex(int(settings.Finish));
    m_showing = false;
}

// Reads all the controls, whichever of them changed, so the record matches what is on view.
// Changes made by showSettings, or before a step is chosen, are ignored.
void MakeupKitPanel::settingsEdited()
{
    if (m_showing || !m_step)
        return;
    KitStepSettings& settings = m_settings[static_cast<int>(*m_step)];
    settings.Colour = FromQColor(ColorBox->color());
    settings.Intensity = IntensitySlider->value();
    settings.LinerWidth = LinerWidthBox->value();
    settings.LinerWing = LinerWingBox->isChecked();
    // A combo box without a selection gives -1, which becomes 0, the first finish.
    settings.Finish = LipFinish(std::clamp(FinishBox->currentIndex(), 0, 2));
    // Brings the swatch and the percentage label up to date, neither of which follows the controls
    // by itself.
    showSettings(settings);
    emit stepChanged(settings);
}
