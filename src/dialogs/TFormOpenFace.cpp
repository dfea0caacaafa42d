/*
 * Lets the user pick a face file from a list of the installed model faces or through a file
 * dialog, and ends with mrOk and the path in FaceFileName, or with mrCancel. Each showing rereads
 * the faces folder, and a change of selection then loads the preview through ReadFaceFile. The
 * list route hands back the path unchecked, while the Browse route reads the file first and keeps
 * the dialog open when that fails. FaceFileName means something only after mrOk, because a
 * cancelled run can leave an older path in it.
 */
#include "TFormOpenFace.h"

#include "AppContext.h"
#include "DialogService.h"
#include "FaceFile.h"
#include "FileListBox.h"
#include "FilePlaces.h"
#include "HelpService.h"
#include "PictureView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>

// A caption and its pattern parted by a bar, the same form PhotoOpenFilter builds for photographs.
QString TFormOpenFace::openDialogFilter()
{
    return tr("Lumisage face format (*.MFF)|*.MFF");
}

namespace {

// The help's page on faces.
constexpr int kFacesHelpContext = 9;

} // namespace

// The controls are children of the dialog and are deleted with it. Their places are fixed numbers
// for a 287 by 245 window, so changing one size means checking the others.
TFormOpenFace::TFormOpenFace(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setWindowTitle(tr("Open face file"));
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    setFixedSize(287, 245);

    FileListBox1 = new FileListBox(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(13, 13, 144, 202);
    FileListBox1->setMask(QStringLiteral("*.eff"));
    // Lets eventFilter see the Delete key before the list does.
    FileListBox1->installEventFilter(this);
    // Tied to the selection rather than to a click, so moving through the list with the arrow keys
    // refreshes the preview too.
    connect(FileListBox1, &QListWidget::itemSelectionChanged, this,
            &TFormOpenFace::FileListBox1Click);
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, &TFormOpenFace::bOpenClick);

    ImageEn1 = new PictureView(this);
    ImageEn1->setObjectName(QStringLiteral("ImageEn1"));
    ImageEn1->setGeometry(170, 13, 108, 131);
    ImageEn1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEn1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEn1->setFocusPolicy(Qt::NoFocus);

    bOpen = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Open"), this);
    bOpen->setObjectName(QStringLiteral("bOpen"));
    bOpen->setGeometry(176, 150, 98, 27);
    bOpen->setDefault(true);
    connect(bOpen, &QPushButton::clicked, this, &TFormOpenFace::bOpenClick);

    bBrowse = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), tr("Browse"), this);
    bBrowse->setObjectName(QStringLiteral("bBrowse"));
    bBrowse->setGeometry(176, 177, 98, 28);
    connect(bBrowse, &QPushButton::clicked, this, &TFormOpenFace::bBrowseClick);

    bCancel =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setGeometry(176, 206, 98, 27);
    // Open is the default button; Enter on a button that has the focus presses that button.
    connect(bCancel, &QPushButton::clicked, this, &TFormOpenFace::reject);

    setTabOrder(FileListBox1, bOpen);
    setTabOrder(bOpen, bBrowse);
    setTabOrder(bBrowse, bCancel);
}

QString TFormOpenFace::facesFolder() const
{
    return FilePlaces(m_context).modelFacesFolder();
}

QString TFormOpenFace::ownFacesFolder() const
{
    // Until the user has saved a face of their own, the model faces' folder.
    const QString own = FilePlaces(m_context).userFacesFolder();
    // Tested on each call, so Browse switches to the user's folder as soon as it exists.
    return QFileInfo(own).isDir() ? own : facesFolder();
}

// A show event comes with each opening, so a reused dialog gets a fresh list, which filling it in
// the constructor would not give.
void TFormOpenFace::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TFormOpenFace::FormActivate()
{
    // Faces may have come or gone while the dialog was closed; the preview keeps what it
    // showed last.
    FileListBox1->setDirectory(facesFolder());
    FileListBox1->setFocus();
}

void TFormOpenFace::FileListBox1Click()
{
    const QString file = FileListBox1->fileName();
    if (file.isEmpty())
        return;
    TRegionRecord record;
    QByteArray stream;
    // A face that cannot be read or decoded leaves the last preview in place; opening it is
    // still allowed, and the main window tells the user why it cannot load it.
    if (!ReadFaceFile(file, record, stream))
        return;
    // Fitted only when the picture decoded. The record read along with it is not used for the
    // preview.
    if (ImageEn1->loadFromData(stream))
        ImageEn1->fit();
}

void TFormOpenFace::FileListBox1KeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return;
    const QString file = FileListBox1->fileName();
    // Compared in lower case, so "FACE.EFF" is refused just as "face.eff" is.
    if (QFileInfo(file).suffix().toLower() == QLatin1String("eff")) {
        m_context.dialogs->information(this, tr("The removing of the model file is forbidden"));
        return;
    }
    // Only an explicit Yes goes on to the deletion; any other answer leaves the file alone.
    if (m_context.dialogs->warningYesNo(this,
                                        tr("Are you sure you want to delete the selected file?"),
                                        QString(), DialogService::No) != DialogService::Yes)
        return;
    if (!file.isEmpty()) {
        QFile victim(file);
        if (!victim.remove())
            m_context.dialogs->error(
                this, tr("Cannot delete the file \"%1\": %2").arg(file, victim.errorString()));
    }
    FileListBox1->reload();
    // This is a reference to the view's own image, so the fill blanks the preview at its present
    // size. The view is told through pictureChanged() because the change was made behind its back.
    QImage& picture = ImageEn1->picture();
    if (!picture.isNull()) {
        picture.fill(ImageEn1->background());
        ImageEn1->pictureChanged();
    }
}

// Serves both the button and a double click. FaceFileName is overwritten even when nothing is
// selected, so it is empty after the message.
void TFormOpenFace::bOpenClick()
{
    FaceFileName = FileListBox1->fileName();
    if (!FaceFileName.isEmpty())
        done(mrOk);
    else
        m_context.dialogs->information(this, tr("There is not a selected face!"));
}

void TFormOpenFace::bBrowseClick()
{
    const QString file =
        m_context.dialogs->openFile(this, QString(), ownFacesFolder(), openDialogFilter());
    if (file.isEmpty()) {
        // Cancelling the file dialog ends this dialog as well, instead of going back to the list.
        done(mrCancel);
        return;
    }
    // The main window relies on an OK meaning a face file it can read; anything else is
    // explained here and the user may choose again.
    TRegionRecord record;
    QByteArray stream;
    QString reason;
    // The read serves only as a test here; record and stream are dropped. A failure with an empty
    // reason is reported as a wrong file ending, any other with the reason given.
    if (!ReadFaceFile(file, record, stream, &reason)) {
        const QString shown = QDir::toNativeSeparators(file);
        m_context.dialogs->error(
            this, reason.isEmpty()
                      ? tr("\"%1\" is not a face file: face files end in \".mff\" or \".eff\".")
                            .arg(shown)
                      : tr("Cannot open the face file \"%1\": %2").arg(shown, reason));
        return;
    }
    FaceFileName = file;
    done(mrOk);
}

void TFormOpenFace::reject()
{
    done(mrCancel);
}

bool TFormOpenFace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FileListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Delete counts; with Shift or Ctrl held the key goes on to the list.
        // Returning true keeps the list from handling it too.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            FileListBox1KeyDown(key->key());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormOpenFace::keyPressEvent(QKeyEvent* event)
{
    // Without a help service F1 goes to QDialog like any other key.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && m_context.help) {
        m_context.help->showContext(kFacesHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}
