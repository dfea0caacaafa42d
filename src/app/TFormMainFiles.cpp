#include "TFormMain.h"

#include "FaceLandmarks.h"

#include "FaceRegions.h"

#include "PrinterFactory.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "Cursors.h"
#include "DialogService.h"
#include "FilePlaces.h"
#include "FrameControls.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "Icons.h"
#include "InstallLayout.h"
#include "MakeupKit.h"
#include "MakeupKitPanel.h"
#include "MakeupPage.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "PictureControl.h"
#include "RecentFiles.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormOpenFace.h"
#include "TFormPreview.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TMakeup.h"
#include "Threads.h"
#include "ThumbnailView.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// Opening faces and photographs: the open face dialog, the recent faces, the Open graphic file
// dialog, files dropped on the window or named on the command line.

void TFormMain::OpenFaceFileClick()
{
    if (!Forms.FormOpenFace)
        return;
    EndHeldStates();
    if (m_context.modal->exec(Forms.FormOpenFace) != mrOk)
        return;
    MakeupPage1->LeaveOutlineMode();
    FaceFileName = Forms.FormOpenFace->FaceFileName;
    if (LoadCurrentFace())
        RememberFace(FaceFileName);
}

void TFormMain::RememberFace(const QString& path)
{
    RecentFiles(m_context.settings, QString::fromLatin1(kRecentFacesValue)).add(path);
    UpdateRecentFaces();
}

void TFormMain::UpdateRecentFaces()
{
    // The items are made when the menu opens; an item's own click must not delete it.
    MenuRecentFaces->menuAction()->setEnabled(
        !RecentFiles(m_context.settings, QString::fromLatin1(kRecentFacesValue)).files().isEmpty());
}

void TFormMain::FillRecentFaces()
{
    MenuRecentFaces->clear();
    const QStringList files =
        RecentFiles(m_context.settings, QString::fromLatin1(kRecentFacesValue)).files();
    int number = 0;
    for (const QString& file : files) {
        ++number;
        // "&1 Vessa.eff": the number picks it from the keyboard; the whole path is in the status
        // bar and the tool tip.
        const QString caption =
            (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) +
            QFileInfo(file).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = MenuRecentFaces->addAction(caption);
        item->setData(file);
        item->setStatusTip(QDir::toNativeSeparators(file));
        item->setToolTip(QDir::toNativeSeparators(file));
        connect(item, &QAction::triggered, this, [this, file] { OpenRecentFace(file); });
    }
    if (!files.isEmpty()) {
        MenuRecentFaces->addSeparator();
        QAction* clear = MenuRecentFaces->addAction(tr("&Clear the list"));
        connect(clear, &QAction::triggered, this, [this] {
            RecentFiles(m_context.settings, QString::fromLatin1(kRecentFacesValue)).clear();
            UpdateRecentFaces();
        });
    }
}

void TFormMain::OpenRecentFace(const QString& path)
{
    EndHeldStates();
    if (!QFileInfo(path).isFile()) {
        // Gone since: it leaves the list, and the user is told why it did.
        RecentFiles(m_context.settings, QString::fromLatin1(kRecentFacesValue)).remove(path);
        UpdateRecentFaces();
        m_context.dialogs->error(
            this, tr("The face file \"%1\" no longer exists. It is taken off the recent faces.")
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    MakeupPage1->LeaveOutlineMode();
    FaceFileName = path;
    if (LoadCurrentFace())
        RememberFace(FaceFileName);
}

QString TFormMain::pictureOpenFolder() const
{
    return m_pictureFolder;
}

void TFormMain::OpenGraphicFileClick()
{
    static const QString filter = QStringLiteral(
        "All graphics (*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.png;*.wmf;*.emf;"
        "*.tga;*.targa;*.vda;;*.vst;*.pix;)|*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;"
        "*.dib;*.png;*.wmf;*.emf;*.tga;*.targa;*.vda;;*.vst;*.pix;|TIFF Bitmap (TIF;TIFF)|*.tif;"
        "*.tiff|CompuServe Bitmap (GIF)|*.gif|JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|"
        "PaintBrush (PCX)|*.pcx|Windows Bitmap (BMP;DIB;RLE)|*.bmp;*.dib;*.rle|Portable Network "
        "Graphics (PNG)|*.png|Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|*.tga;*.targa;*.vda;*.icb;"
        "*.vst;*.pix");
    EndHeldStates();
    const QString path =
        m_context.dialogs->openFile(this, tr("Open graphic file"), m_pictureFolder, filter);
    if (path.isEmpty())
        return;
    m_pictureFolder = QFileInfo(path).absolutePath();
    OpenPhotographInExpert(path);
}

void TFormMain::OpenPhotographInExpert(const QString& path)
{
    // A photograph becomes a face in the face expert.
    if (!Forms.FormFaceExpert)
        return;
    MakeupPage1->LeaveOutlineMode();
    MakeupPage1->SavePendingRegions();
    if (!Forms.FormFaceExpert->PrepareFace())
        return;
    if (!Forms.FormFaceExpert->OpenPhotograph(path))
        return;
    tbFaceExpertShow();
}

namespace {

// The one local file a drag carries, if it carries exactly one.
QString droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile())
        return QString();
    return data->urls().first().toLocalFile();
}

} // namespace

void TFormMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over, so that the drag's source is not kept waiting on a dialog.
    QTimer::singleShot(0, this, [this, path] { OpenGivenFile(path); });
}

void TFormMain::OpenGivenFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        m_context.dialogs->error(this,
                                 tr("Cannot open file \"%1\". The file does not exist.").arg(path));
        return;
    }
    const QString suffix = file.suffix().toLower();
    if (suffix == QLatin1String("mff") || suffix == QLatin1String("eff")) {
        // A face file becomes the current face, as the open face dialog makes it.
        MakeupPage1->LeaveOutlineMode();
        FaceFileName = file.absoluteFilePath();
        if (LoadCurrentFace())
            RememberFace(FaceFileName);
        return;
    }
    m_pictureFolder = file.absolutePath();
    OpenPhotographInExpert(file.absoluteFilePath());
}
