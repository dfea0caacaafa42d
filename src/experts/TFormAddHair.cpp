#include "TFormAddHair.h"

#include "AppContext.h"
#include "DialogService.h"
#include "ExpertDialogs.h"
#include "ExpertIcons.h"
#include "ExpertPictures.h"
#include "FormattingArea.h"
#include "HelpService.h"
#include "ImageIO.h"
#include "InstallLayout.h"
#include "PictureControl.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* addToolButton(QToolBar* bar, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(38, 36));
    button->setFixedSize(45, 42);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

} // namespace

TFormAddHair::TFormAddHair(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("FormAddHair"));
    setWindowTitle(tr("Add hairstyles expert"));
    setFixedSize(605, 490);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(0, 0, 20, 20);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The tool bar hides the keyboard's edit box lying behind it.
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setIconSize(QSize(38, 36));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(46);
    layout->addWidget(ToolBar1);
    bOpen = addToolButton(ToolBar1, tr("Open graphic hairstyle file"), ExpertIcon("open"));
    bZoomIn =
        addToolButton(ToolBar1, tr("Decrease the face if it is too large"), ExpertIcon("zoom-out"));
    bRotate = addToolButton(ToolBar1, tr("Rotate"), ExpertIcon("rotate"));
    bUndo = addToolButton(ToolBar1, tr("Undo"), ExpertIcon("undo"));
    bSave = addToolButton(ToolBar1, tr("Save hairstyle"), ExpertIcon("save"));
    bHelp = addToolButton(ToolBar1, tr("Help"), ExpertIcon("help"));
    bClose = addToolButton(ToolBar1, tr("Close"), ExpertIcon("close"));
    Edit1->lower();

    Panel2 = new FormattingArea(QPoint(95, 41), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    layout->addWidget(Panel2, 1);
    PanePaint = Panel2->PanePaint;
    ImageFace = Panel2->ImageFace;
    ImageShape = Panel2->ImageShape;
    FrameBoxFormat = Panel2->FrameBoxFormat;

    connect(bOpen, &QToolButton::clicked, this, &TFormAddHair::bOpenClick);
    connect(bZoomIn, &QToolButton::clicked, this, &TFormAddHair::bZoomInClick);
    connect(bRotate, &QToolButton::clicked, this, &TFormAddHair::bRotateClick);
    connect(bUndo, &QToolButton::clicked, this, &TFormAddHair::bUndoClick);
    // Ctrl+Z does what the Undo button does.
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, [this] {
        if (bUndo->isEnabled())
            bUndo->click();
    });
    connect(bSave, &QToolButton::clicked, this, &TFormAddHair::bSaveClick);
    connect(bHelp, &QToolButton::clicked, this, &TFormAddHair::bHelpClick);
    connect(bClose, &QToolButton::clicked, this, &TFormAddHair::bCloseClick);
    connect(FrameBoxFormat, &TFrameBox::mouseDown, this, &TFormAddHair::FrameBoxFormatMouseDown);

    InstallDir =
        m_context.installDir.isEmpty() ? InstallLayout::programInstallDir() : m_context.installDir;

    // The window sees every key before the focused control does.
    installEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(this);
}

TFormAddHair::~TFormAddHair() = default;

TFormSaveHair* TFormAddHair::saveHairDialog()
{
    if (!m_saveHair && parentWidget()) {
        // The program makes one category dialog beside the experts; it keeps the choice.
        m_saveHair =
            parentWidget()->findChild<TFormSaveHair*>(QString(), Qt::FindDirectChildrenOnly);
    }
    if (!m_saveHair)
        m_saveHair = new TFormSaveHair(m_context, this);
    return m_saveHair;
}

void TFormAddHair::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_placed) {
        // The first showing puts the window in the middle of the screen; later ones keep
        // wherever the user moved it.
        m_placed = true;
        if (QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    FormShow();
}

void TFormAddHair::FormShow()
{
    Panel2->bringToFront();
    // The photograph, its path and the frame stay as the last use left them.
    QString error;
    if (!Panel2->loadTemplate(ShapeTemplateFile(InstallDir, 1), &error))
        showError(error);
}

void TFormAddHair::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the expert: its photograph and frame would be gone from sight with a
    // stray key. The close button and the close box close it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormAddHair::eventFilter(QObject* watched, QEvent* event)
{
    const bool used = ExpertKeyPress(
        watched, event, Edit1,
        [this](int key, Qt::KeyboardModifiers modifiers) {
            bool handled = false;
            FormKeyDown(key, modifiers, &handled);
            return handled;
        },
        [this](int key, Qt::KeyboardModifiers modifiers) { Edit1KeyDown(key, modifiers); });
    return used || QDialog::eventFilter(watched, event);
}

void TFormAddHair::FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool* handled)
{
    const bool taken = ExpertShortcut(
        key, modifiers, [this] { bOpenClick(); }, m_context.help,
        [this] {
            if (bUndo->isEnabled())
                bUndo->click();
        });
    if (handled)
        *handled = taken;
}

void TFormAddHair::Edit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    FrameBoxFormat->KeyMove(key, modifiers);
}

void TFormAddHair::FrameBoxFormatMouseDown()
{
    Edit1->setFocus(Qt::MouseFocusReason);
}

void TFormAddHair::showError(const QString& text)
{
    if (m_context.dialogs)
        m_context.dialogs->error(this, text);
}

void TFormAddHair::bOpenClick()
{
    if (!m_context.dialogs)
        return;
    const QString path = m_context.dialogs->openFile(
        this, tr("Open"), PhotoOpenFolder(PhotoFileName), PhotoOpenFilter(), QString());
    if (path.isEmpty())
        return;
    QString error;
    if (!Panel2->openPhoto(path, &error)) {
        showError(error);
        return;
    }
    PhotoFileName = path;
    m_unsaved = true;
}

void TFormAddHair::bZoomInClick()
{
    if (!Panel2->hasPicture())
        return;
    Panel2->halve();
}

void TFormAddHair::bRotateClick()
{
    if (!Panel2->hasPicture())
        return;
    if (!m_rotateDialog)
        m_rotateDialog = SharedRotateDialog(m_context, this);
    QString error;
    if (!RotateWorkingPicture(*m_rotateDialog, m_context.modal, *ImageFace, &error) &&
        !error.isEmpty())
        showError(error);
}

void TFormAddHair::bUndoClick()
{
    if (!Panel2->hasPicture() || PhotoFileName.isEmpty())
        return;
    QString error;
    if (!Panel2->reloadPhoto(PhotoFileName, &error))
        showError(error);
}

void TFormAddHair::bSaveClick()
{
    if (!SaveHairstyle())
        return;
    if (!m_context.dialogs)
        return;
    // Yes goes on with the next photograph and No closes the expert; the question dismissed
    // (Esc, its close box) leaves the expert as it is.
    switch (m_context.dialogs->warningYesNo(this, tr("Do you add a new hairstyle?"))) {
    case DialogService::Yes:
        bOpenClick();
        break;
    case DialogService::No:
        bCloseClick();
        break;
    default:
        break;
    }
}

bool TFormAddHair::SaveHairstyle()
{
    if (!Panel2->hasPicture())
        return false;
    // The hairstyle is the part of the photograph under the template: without the template
    // there is nothing to save, and the user learns which file is missing.
    QString error;
    if (!Panel2->ensureTemplate(ShapeTemplateFile(InstallDir, 1), &error)) {
        showError(error);
        return false;
    }
    TFormSaveHair* dialog = saveHairDialog();
    if (ExecOver(*dialog, *this, m_context.modal) != 1)
        return false;

    const QString folder = InstallLayout::HairCategoryFolder(InstallDir, dialog->category());
    const QString path = HairstylePath(folder, NextHairstyleNumber(folder));
    bool written = false;
    {
        BusyCursor busy;
        const QImage hairstyle = Panel2->cutOutUnderTemplate(&error);
        written = !hairstyle.isNull() && ImageIO::writeJpeg(hairstyle, path, 90, &error);
    }
    if (!written) {
        showError(error);
        return false;
    }
    m_lastSaved = path;
    m_unsaved = false;

    // The working picture turns white but keeps its size, ready for the next photograph.
    ImageFace->picture().fill(Qt::white);
    ImageFace->pictureChanged();
    return true;
}

void TFormAddHair::bHelpClick()
{
    if (m_context.help)
        m_context.help->showTopic(QStringLiteral("SHM_contents0013"));
}

void TFormAddHair::bCloseClick()
{
    hide();
}

void TFormAddHair::reject()
{
    bCloseClick();
}
