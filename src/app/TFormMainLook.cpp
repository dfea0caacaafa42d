/*
 * Fits the hair on the overlay to the face in the picture, and puts the finished look on paper or
 * in a PDF. Fitting loads the landmark model when needed, gets the face's points, which are
 * remembered for the current picture, and hands the bounds worked out from them to the hair
 * overlay; the button's state depends on the same points. Printing gathers a recipe from the
 * pictures, the hair file and the make-up steps, then draws it through a printer that the save or
 * print dialog has set up. Both commands call EndHeldStates before anything else.
 */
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

// The look on the face: the hair fitted to the face's landmarks, and the look's recipe printed
// or kept as a PDF.

std::optional<FacePoints> TFormMain::FacePointsOfView()
{
    const QImage face = Makeup1->loadedPicture();
    // Leaving here stores nothing, so a picture asked about before the model is ready is still
    // searched once it is.
    if (!Makeup1->Loaded || face.isNull() || !MakeupPage1->Landmarks->ready())
        return std::nullopt;
    // Found once for each face.
    if (m_fitFaceKey != face.cacheKey()) {
        std::optional<FaceDetection> found;
        {
            BusyCursor busy;
            found = MakeupPage1->Landmarks->detect(face);
        }
        // The key is stored even when no face was found: an empty result counts as an answer, and
        // the same picture is not searched again at each call.
        m_fitFaceKey = face.cacheKey();
        m_fitFacePoints = found ? std::optional<FacePoints>(found->Points) : std::nullopt;
    }
    return m_fitFacePoints;
}

// May itself run the detection, through FacePointsOfView, but only with a ready model. A model
// that has not been loaded yet gives no reason, so the button stays enabled: the click on it is
// what loads the model.
void TFormMain::UpdateFitToFaceButton()
{
    QToolButton* button = PanelFrameControls->bFitToFace;
    const QString hint = tr("Fit to this face");
    FaceLandmarks* landmarks = MakeupPage1->Landmarks;
    QString reason;
    if (!Makeup1->Loaded)
        reason = tr("There is no face.");
    else if (landmarks->ready() && !FacePointsOfView())
        reason = tr("No face was found in the picture.");
    else if (!landmarks->ready() && !landmarks->loading() && m_landmarksFailed)
        reason = landmarks->reason();
    button->setEnabled(reason.isEmpty());
    button->setToolTip(reason.isEmpty() ? hint : hint + QLatin1Char('\n') + reason);
}

void TFormMain::FitHairToFace()
{
    EndHeldStates();
    FaceLandmarks* landmarks = MakeupPage1->Landmarks;
    if (!landmarks->ready()) {
        // The model is read at the first need of it.
        {
            // The inner block ends the busy cursor before a message can open. Waiting here makes
            // ready() below tell the final outcome of the load.
            BusyCursor busy;
            landmarks->load();
            landmarks->waitForLoaded();
        }
        m_landmarksFailed = !landmarks->ready();
    }
    const std::optional<FacePoints> points = FacePointsOfView();
    // Refreshed before the message, so that the button already shows the outcome while the dialog
    // is open.
    UpdateFitToFaceButton();
    if (!points) {
        m_context.dialogs->information(this, landmarks->ready()
                                                 ? tr("No face was found in the picture.")
                                                 : landmarks->reason());
        return;
    }
    HairFit->overlay()->PlaceHair(HairBoundsForFace(*points));
}

// Without an existing hair file the hair fields keep the defaults of LookRecipe; the pictures and
// the make-up steps are filled in all the same.
LookRecipe TFormMain::CurrentRecipe() const
{
    LookRecipe recipe;
    recipe.Before = Makeup1->loadedPicture();
    recipe.After = Gallery->composedPicture();
    const HairOverlay* overlay = HairFit->overlay();
    const QFileInfo hair(overlay->Hair.FileName);
    if (!overlay->Hair.FileName.isEmpty() && hair.isFile()) {
        // The category by its folder, as the catalogue's list names it.
        const QString folder = hair.dir().dirName();
        static const QStringList folders = {QStringLiteral("Short"), QStringLiteral("Medium"),
                                            QStringLiteral("Long"), QStringLiteral("Char"),
                                            QStringLiteral("Male")};
        static const QStringList names = {tr("Short"), tr("Medium"), tr("Long"), tr("Special"),
                                          tr("Male")};
        // The two lists are matched by position and must keep the same order: a file in "Char" has
        // index 3 and is named "Special". A folder outside the list gives index -1 and appears
        // under its own name.
        const qsizetype index = folders.indexOf(folder);
        recipe.HairCategory = index >= 0 ? names[index] : folder;
        bool numbered = false;
        recipe.HairNumber = hair.completeBaseName().toInt(&numbered);
        // A file with the base name "12" gives 12. A failed toInt gives 0, which would look like a
        // file named "0", so -1 marks a name that is no number.
        if (!numbered)
            recipe.HairNumber = -1;
        recipe.HairTint =
            QColor(overlay->Hair.Tint.Red, overlay->Hair.Tint.Green, overlay->Hair.Tint.Blue);
        recipe.NaturalHair = overlay->Natural();
    }
    recipe.Steps = MakeupPage1->RecipeSteps();
    return recipe;
}

// Returns true only when the page was drawn and finished. A cancelled dialog or a missing printer
// gives false without a message; a failed drawing gives false after an error.
bool TFormMain::PrintLook(bool asPdf)
{
    EndHeldStates();
    if (!Makeup1->Loaded || Makeup1->loadedPicture().isNull()) {
        m_context.dialogs->information(this, tr("There is no face to print."));
        return false;
    }
    const LookRecipe recipe = CurrentRecipe();
    std::unique_ptr<QPrinter> printer = m_context.printers ? m_context.printers->create() : nullptr;
    if (!printer)
        return false;
    if (asPdf) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QString path = m_context.dialogs->saveFile(
            this, tr("Save the look as PDF"),
            QDir(documents).exists() ? documents : QDir::homePath(),
            tr("PDF document (*.pdf)|*.pdf"), tr("My look.pdf"), QStringLiteral("pdf"));
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        // The same drawing as on paper, through the printer's own PDF engine.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
    } else if (!m_context.dialogs->print(this, printer.get())) {
        return false;
    }
    QPainter painter;
    bool done = false;
    {
        BusyCursor busy;
        if (printer->isValid() && painter.begin(printer.get())) {
            // Only the size of the printable area is used. The painter's origin already lies at
            // that area's corner, so keeping the rectangle's own offset would add the margins a
            // second time.
            const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
            DrawRecipePage(painter, QRectF(QPointF(0, 0), page.size()), printer->resolution(),
                           recipe);
            // The result of end() counts too, since output can still fail after begin() has
            // succeeded.
            done = painter.end();
        }
    }
    if (!done) {
        m_context.dialogs->error(this,
                                 asPdf ? tr("Cannot write \"%1\".").arg(printer->outputFileName())
                                       : tr("The look could not be printed."));
        return false;
    }
    return true;
}
