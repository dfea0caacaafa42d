// The main window's menus, tool bar, keys and help.
#include "TFormMain.h"

#include "AppContext.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HelpService.h"
#include "Icons.h"
#include "MakeupKitPanel.h"
#include "MakeupPage.h"
#include "ModalRunner.h"
#include "PictureControl.h"
#include "TFormAbout.h"
#include "TMakeup.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Help context numbers of the main-menu items, asked for with F1 on a highlighted item.
const char* const kHelpContextProperty = "helpContext";

} // namespace

// Builds the menu bar and keeps the actions in members, which other methods use: eventFilter
// compares key presses with their shortcuts and reads their help numbers. Addhairstyle1, MenuAdd,
// MenuExport, MenuPrint, MenuSlideShow and the two View items are created here without a handler
// being connected in this method.
void TFormMain::buildMenu()
{
    auto addItem = [](QMenu* menu, const QString& name, const QString& caption,
                      const QKeySequence& shortcut, int helpContext) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        // Items passed {} have an empty sequence and stay without a shortcut.
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        // Zero means no help topic. The property then stays unset, reads back as 0 in eventFilter,
        // and F1 on that item is not turned into a topic.
        if (helpContext > 0)
            action->setProperty(kHelpContextProperty, helpContext);
        return action;
    };

    // Alt+F opens it, as in every program: the keyboard's way to the recent faces.
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QMenu* open = file->addMenu(tr("Open"));
    open->setObjectName(QStringLiteral("Open"));
    OpenFaceFile = addItem(open, QStringLiteral("OpenFaceFile"), tr("Face file"),
                           QKeySequence(Qt::CTRL | Qt::Key_O), 9);
    OpenGraphicFile = addItem(open, QStringLiteral("OpenGraphicFile"), tr("Graphic File"),
                              QKeySequence(Qt::CTRL | Qt::Key_G), 8);
    Addhairstyle1 = addItem(open, QStringLiteral("Addhairstyle1"), tr("Create hairstyle"),
                            QKeySequence(Qt::CTRL | Qt::Key_H), 15);
    MenuRecentFaces = file->addMenu(tr("&Recent faces"));
    MenuRecentFaces->setObjectName(QStringLiteral("MenuRecentFaces"));
    // A QMenu does not show its actions' tool tips unless told to.
    MenuRecentFaces->setToolTipsVisible(true);
    connect(MenuRecentFaces, &QMenu::aboutToShow, this, &TFormMain::FillRecentFaces);
    UpdateRecentFaces();
    file->addSeparator();
    ExitProgram = addItem(file, QStringLiteral("ExitProgram"), tr("EXIT"),
                          QKeySequence(Qt::CTRL | Qt::Key_Q), 0);

    QMenu* gallery = menuBar()->addMenu(tr("Gallery"));
    // Ctrl+A is also "select all" in a text field; the ShortcutOverride branch of eventFilter
    // settles that in favour of this item.
    MenuAdd = addItem(gallery, QStringLiteral("MenuAdd"), tr("&Add"),
                      QKeySequence(Qt::CTRL | Qt::Key_A), 14);
    MenuExport = addItem(gallery, QStringLiteral("MenuExport"), tr("&Export"),
                         QKeySequence(Qt::CTRL | Qt::Key_E), 14);
    MenuPrint = addItem(gallery, QStringLiteral("MenuPrint"), tr("&Print"),
                        QKeySequence(Qt::CTRL | Qt::Key_P), 14);
    MenuSideBySide = addItem(gallery, QStringLiteral("MenuSideBySide"), tr("Add &side by side"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), 14);
    MenuSideBySide->setStatusTip(tr("Add the face as loaded and as it is now, side by side"));
    gallery->addSeparator();
    MenuPrintLook =
        addItem(gallery, QStringLiteral("MenuPrintLook"), tr("Print the &look"), {}, 14);
    MenuPrintLook->setStatusTip(
        tr("Print before and after, the hairstyle and every make-up step with its colour"));
    MenuSaveLookPdf =
        addItem(gallery, QStringLiteral("MenuSaveLookPdf"), tr("Save the look as P&DF"), {}, 14);
    MenuSaveLookPdf->setStatusTip(tr("The look's recipe as a PDF file"));
    gallery->addSeparator();
    MenuSlideShow = addItem(gallery, QStringLiteral("MenuSlideShow"), tr("Slide show"), {}, 14);

    QMenu* makeup = menuBar()->addMenu(tr("&Make-up"));
    MenuMakeupKit = addItem(makeup, QStringLiteral("MenuMakeupKit"), tr("Make-up kit"),
                            QKeySequence(Qt::CTRL | Qt::Key_K), kMakeupKitHelpContext);
    MenuMakeupKit->setStatusTip(tr("Blush, eyeshadow, eyeliner, brows, teeth and looks"));

    // The display options.
    QMenu* view = menuBar()->addMenu(tr("&View"));
    // The tip goes on the menu's own action because that is the entry highlighted in the menu bar.
    view->menuAction()->setStatusTip(
        tr("How the hair is drawn: Natural hair gives soft, shaded hair in any colour"));
    MenuSoftEdges = addItem(view, QStringLiteral("MenuSoftEdges"), tr("&Soft hair edges"), {}, 0);
    MenuSoftEdges->setCheckable(true);
    MenuSoftEdges->setStatusTip(tr("Draw the hair fading over its outermost pixels"));
    MenuNaturalHair = addItem(view, QStringLiteral("MenuNaturalHair"), tr("&Natural hair"), {}, 0);
    MenuNaturalHair->setCheckable(true);
    MenuNaturalHair->setStatusTip(tr("Draw the hair soft, shaded and lit like the photograph, in "
                                     "the picked colour: light colours give blond and grey hair"));

    QMenu* help = menuBar()->addMenu(tr("Help"));
    MenuHelp =
        addItem(help, QStringLiteral("MenuHelp"), tr("Contents"), QKeySequence(Qt::Key_F1), 1);
    help->addSeparator();
    M45 = addItem(help, QStringLiteral("M45"), tr("Support e-mail"), {}, 4);
    help->addSeparator();
    M46 = addItem(help, QStringLiteral("M46"), tr("About"), {}, 1);

    // An open menu receives the keys itself, so F1 on a highlighted item reaches eventFilter with
    // that menu as the watched object. The submenus are listed too, since each is a popup of its
    // own.
    for (QMenu* menu : {file, open, MenuRecentFaces, gallery, makeup, view, help})
        menu->installEventFilter(this);

    connect(OpenFaceFile, &QAction::triggered, this, &TFormMain::OpenFaceFileClick);
    connect(OpenGraphicFile, &QAction::triggered, this, &TFormMain::OpenGraphicFileClick);
    connect(ExitProgram, &QAction::triggered, this, &TFormMain::ExitProgramClick);
    connect(MenuSideBySide, &QAction::triggered, this, &TFormMain::MenuSideBySideClick);
    // Both look items share PrintLook and differ only in the flag: false prints, true writes the
    // PDF. The result is not needed here.
    connect(MenuPrintLook, &QAction::triggered, this, [this] { PrintLook(false); });
    connect(MenuSaveLookPdf, &QAction::triggered, this, [this] { PrintLook(true); });
    // MakeupPage1 is read when the item is chosen, not when the connection is made, so the page
    // need not exist yet while the menu is built.
    connect(MenuMakeupKit, &QAction::triggered, this,
            [this] { MakeupPage1->MenuMakeupKitClick(); });
    connect(MenuHelp, &QAction::triggered, this, &TFormMain::MenuHelpClick);
    connect(M45, &QAction::triggered, this, &TFormMain::M45Click);
    connect(M46, &QAction::triggered, this, &TFormMain::M46Click);
}

// Builds the bar as a child of PanelFace, so the panel has to exist first. SetComparing later
// looks up the Compare button through ToolBar1 and tbCompare. tbHairExpert and tbRandomShow are
// created here without a handler being connected in this method.
void TFormMain::buildToolBar()
{
    ToolBar1 = new QToolBar(PanelFace);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // The hint serves both as the action's text and as its tool tip.
    auto add = [this](const QString& name, const QString& icon, const QString& hint) {
        QAction* action = ToolBar1->addAction(Icons::icon(icon), hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action))) {
            button->setFixedSize(39, 38);
            // A tool bar's buttons take no focus of their own accord: these are the window's
            // commands, and Tab must reach them.
            button->setFocusPolicy(Qt::TabFocus);
        }
        return action;
    };
    tbOpenFace =
        add(QStringLiteral("tbOpenFace"), QStringLiteral("open-face"), tr("Open face file"));
    tbOpenFile =
        add(QStringLiteral("tbOpenFile"), QStringLiteral("open-file"), tr("Open graphic file"));
    tbFaceExpert =
        add(QStringLiteral("tbFaceExpert"), QStringLiteral("face-expert"), tr("Face expert"));
    tbHairExpert =
        add(QStringLiteral("tbHairExpert"), QStringLiteral("hair-expert"), tr("Create Hairstyle"));
    ToolBar1->addSeparator();
    tbRandomShow =
        add(QStringLiteral("tbRandomShow"), QStringLiteral("random-show"), tr("Random show"));
    ToolButton1 = add(QStringLiteral("ToolButton1"), QStringLiteral("help"), tr("Help contents"));
    tbCompare = add(QStringLiteral("tbCompare"), QStringLiteral("compare"),
                    tr("Compare (hold): the face as loaded"));
    // Only the text is shortened; the tool tip set by the lambda stays, because it was given
    // explicitly.
    tbCompare->setText(tr("Compare"));
    // Holding needs both ends of the press, and an action's triggered signal reports only a
    // finished click, so the signals of the button itself are used.
    if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(tbCompare))) {
        connect(button, &QToolButton::pressed, this, [this] { SetComparing(true); });
        // While Space is also held, letting go of the mouse does not end the comparison; the key's
        // release does that in eventFilter.
        connect(button, &QToolButton::released, this, [this] {
            if (!m_compareKeyHeld)
                SetComparing(false);
        });
    }

    connect(tbOpenFace, &QAction::triggered, this, &TFormMain::OpenFaceFileClick);
    connect(tbOpenFile, &QAction::triggered, this, &TFormMain::OpenGraphicFileClick);
    connect(tbFaceExpert, &QAction::triggered, this, &TFormMain::tbFaceExpertClick);
    connect(ToolButton1, &QAction::triggered, this, &TFormMain::ToolButton1Click);
}

// Switches the comparison on or off for both the Compare button and the Space key. Switching on
// needs a loaded face; switching off has no such condition, so a running comparison can still be
// ended once the face is gone.
void TFormMain::SetComparing(bool on)
{
    // A repeated call must not get through: a second "on" would find the hair already hidden,
    // record it as not shown, and the hair would stay away after the comparison.
    if (on == m_comparing || (on && !Makeup1->Loaded))
        return;
    m_comparing = on;
    // The hair goes while the face shows as loaded, and comes back only if it was there.
    QWidget* hair = HairFit->overlay()->ImageHair;
    if (on) {
        // isHidden tells whether the overlay itself was hidden; isVisible would also be false
        // whenever a parent is hidden, and the hair would then not be brought back.
        m_hairShownBeforeCompare = hair && !hair->isHidden();
        if (hair)
            hair->hide();
    } else if (hair && m_hairShownBeforeCompare) {
        hair->show();
    }
    Makeup1->SetComparing(on);
    // Held with the key, the button shows it too.
    if (auto* button = qobject_cast<QAbstractButton*>(ToolBar1->widgetForAction(tbCompare)))
        if (m_compareKeyHeld || !on)
            button->setDown(on);
}

// ---------------------------------------------------------------------------------------------
// Help, support page, About

void TFormMain::MenuHelpClick()
{
    m_context.help->showContents();
}

void TFormMain::ToolButton1Click()
{
    m_context.help->showContents();
}

void TFormMain::M45Click()
{
    TFormAbout::openSupportPage(m_context, this);
}

// Does nothing as long as setForms has not supplied the About window.
void TFormMain::M46Click()
{
    if (Forms.FormAbout)
        m_context.modal->exec(Forms.FormAbout);
}

// Sees events before the watched object does; returning true keeps them from it. The order is: the
// window's Ctrl shortcuts, Space for comparing, Delete, then F1 in menus. Whatever none of these
// claims goes to the base class.
bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own shortcuts (Ctrl+A add, Ctrl+E export, ...) work whichever control has
    // the focus: a text field of the window does not get to keep them for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Controls in other windows, such as dialogs, keep their Ctrl keys, because their window()
        // is not this one.
        if (widget && widget->window() == this && !qobject_cast<QMenu*>(widget) &&
            (key->modifiers() & Qt::ControlModifier)) {
            // The combination includes the modifiers and must match exactly: Ctrl+Shift+A finds
            // MenuSideBySide, not MenuAdd.
            const QKeySequence pressed(key->keyCombination());
            // Returning true keeps the field from claiming the key, which then goes on as a
            // shortcut. A disabled action does not match, so the field may still use the key. A
            // new Ctrl shortcut that must win over text fields has to join this list.
            for (QAction* action :
                 {OpenFaceFile, OpenGraphicFile, Addhairstyle1, MenuAdd, MenuExport, MenuPrint,
                  MenuSideBySide, MenuMakeupKit, ExitProgram})
                if (action->shortcut() == pressed && action->isEnabled())
                    return true;
        }
    }
    // Space held anywhere in the window or the kit's window compares with the face as loaded,
    // except where it is typed as text or presses a button that has the keyboard; its repeats
    // are swallowed. A number box (the eyeliner's thickness) takes no spaces: Space compares
    // there too, and the number stays.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // The editing part of a number box is a QLineEdit whose parent is the spin box, which is
        // how it is told from an ordinary text field.
        const bool ours =
            widget && !qobject_cast<QMenu*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
            (!qobject_cast<QLineEdit*>(widget) ||
             qobject_cast<QAbstractSpinBox*>(widget->parent())) &&
            (widget->window() == this ||
             (MakeupPage1->MakeupKitPanel1 && widget->window() == MakeupPage1->MakeupKitPanel1));
        // Checked before "ours" and without regard to modifiers: the focus may have moved to a
        // text field, or Shift may have gone down, while Space was held, and the comparison must
        // still end.
        if (event->type() == QEvent::KeyRelease && m_compareKeyHeld) {
            // Auto-repeat can deliver releases while the key is still down; those are swallowed
            // without ending the comparison.
            if (!key->isAutoRepeat()) {
                m_compareKeyHeld = false;
                SetComparing(false);
            }
            return true;
        }
        if (ours && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && Makeup1->Loaded) {
                // Set before the call, because SetComparing reads it to decide whether to show the
                // button pressed.
                m_compareKeyHeld = true;
                SetComparing(true);
            }
            // Repeats end here as well, and so does Space with no face loaded, which starts
            // nothing.
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The window sees every key of its own controls first: Delete removes the selected
        // hairstyle or gallery picture, whichever list has the keyboard.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && !qobject_cast<QMenu*>(widget) &&
            key->key() == Qt::Key_Delete) {
            // The gallery is asked only when the hairstyle fitting declines the key. If both
            // decline, Delete continues to the control, for example to erase a character in a text
            // field.
            if (HairFit->edFrameKeyDown(key->key(), key->modifiers()) ||
                Gallery->edFrameKeyDown(key->key(), key->modifiers()))
                return true;
        }
        // F1 on a highlighted menu item opens that item's help.
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && key->key() == Qt::Key_F1) {
            if (QAction* action = menu->activeAction()) {
                // An item without the property gives 0, as EXIT does, and the key then goes on to
                // the menu.
                const int context = action->property(kHelpContextProperty).toInt();
                if (context > 0) {
                    // The whole menu goes, submenu and the menus it opened from.
                    while (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                    m_context.help->showContext(context);
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
