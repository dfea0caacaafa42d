#pragma once

#include <QString>
#include <Qt>

#include <functional>

struct AppContext;
class FormattingArea;
class PhotoOpening;
class QDialog;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QObject;
class TFormRotate;

// What the two experts do alike on their formatting tab, around the photograph they format in
// their FormattingArea: Esc, which never closes them; the routing of their keys; reporting a
// failure; and opening, halving, turning and reloading the photograph. Each expert's handlers
// (bOpenClick, bZoomInClick, bRotateClick, bUndoClick, ...) call these and add what is their
// own.
class FormattingTab
{
public:
    FormattingTab(AppContext& context, QDialog* expert, FormattingArea* area, QLineEdit* edit);

    // The expert's recent photographs, for the Open dialog's folder and to remember each one
    // opened; set once the expert has made it.
    void setPhotoOpening(PhotoOpening* opening) { m_opening = opening; }

    // True when the key is Esc, which is then taken: a stray key would take the photograph and
    // the work on it out of sight. The close buttons and the close box close an expert.
    bool takesEscape(QKeyEvent* event) const;
    // Routes an event watched on the expert: its own keys first (`formKeyDown`, which sets
    // *handled), then every key but Tab typed into the edit box goes to `edit1KeyDown`, which
    // moves the frame. True when the event was used.
    bool routeKeys(QObject* watched, QEvent* event,
                   const std::function<void(int, Qt::KeyboardModifiers, bool*)>& formKeyDown,
                   const std::function<void(int, Qt::KeyboardModifiers)>& edit1KeyDown) const;
    // The error box over the expert.
    void showError(const QString& text) const;

    // The Open dialog: the photograph the user picks, starting in the folder of `current` (else
    // of the newest recent photograph); empty when the user cancels.
    QString askForPhotograph(const QString& current) const;
    // Opens the photograph into the area, or says why not. True when it opened; it is then the
    // newest recent photograph.
    bool openPhotograph(const QString& path) const;
    // Halves the photograph; false when there is none.
    bool halve() const;
    // The rotation dialog over the photograph (made when first needed); true when the
    // photograph was turned. A turn refused is reported.
    bool rotate(TFormRotate*& dialog) const;
    // Reads the photograph again from its file, or says why not; true when it was read.
    bool reload(const QString& path) const;

private:
    AppContext& m_context;
    QDialog* m_expert;
    FormattingArea* m_area;
    QLineEdit* m_edit;
    PhotoOpening* m_opening = nullptr;
};
