#include "TFormPreview.h"

#include "AppContext.h"
#include "DialogService.h"
#include "GalleryPrint.h"
#include "Icons.h"
#include "ImageIO.h"
#include "ModalRunner.h"
#include "PictureView.h"
#include "PrinterFactory.h"
#include "Utils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace {

// Shows the busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

TFormPreview::TFormPreview(AppContext& context, QWidget* parent)
    : QDialog(parent), ExportDir(Utils::DefaultDocumentsFolder()), m_context(context)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(tr("Preview"));
    setFixedSize(336, 332);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ImageEn1 = new PictureView(this);
    ImageEn1->setObjectName(QStringLiteral("ImageEn1"));
    ImageEn1->setGeometry(7, 7, 227, 314);
    ImageEn1->setFrameShape(QFrame::NoFrame);
    ImageEn1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEn1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageEn1->setBSplineDisplay(true);
    ImageEn1->setAutoFit(true);

    bExport = new QPushButton(Icons::icon(QStringLiteral("export")), tr("Export"), this);
    bExport->setObjectName(QStringLiteral("bExport"));
    bExport->setGeometry(241, 9, 88, 29);
    bExport->setDefault(true);
    bExport->setAutoDefault(true);
    connect(bExport, &QPushButton::clicked, this, [this] { done(mrExport); });

    BitBtn1 = new QPushButton(Icons::icon(QStringLiteral("print")), tr("Print"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(241, 39, 88, 29);
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrPrint); });

    bClose = new QPushButton(Icons::icon(QStringLiteral("close")), tr(" Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setGeometry(241, 74, 88, 29);
    bClose->setAutoDefault(false);
    // Esc and the title bar's close box reject the dialog as well.
    connect(bClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFormPreview::ShowGalleryPreview(const QString& fileName)
{
    if (fileName.isEmpty()) {
        m_context.dialogs->information(parentWidget(),
                                       tr("There is not a selected gallery picture"));
        return;
    }
    ImageIO::DecodeResult decoded;
    {
        BusyCursor busy;
        decoded = ImageIO::readFile(fileName);
    }
    if (!decoded.ok()) {
        m_context.dialogs->error(parentWidget(),
                                 tr("Cannot open file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(fileName), decoded.error));
        return;
    }
    ImageEn1->setPicture(decoded.image);
    ImageEn1->fit();

    switch (m_context.modal->exec(this)) {
    case mrExport:
        ExportGalleryPicture(fileName);
        break;
    case mrPrint:
        PrintGalleryPicture(fileName);
        break;
    default:
        break;
    }
}

bool TFormPreview::ExportGalleryPicture(const QString& fileName)
{
    const QString filter = tr("JPG - JPEG Bitmap|*.JPG");
    QString target;
    for (;;) {
        const QString proposed = QStringLiteral("MyFace%1.jpg").arg(ExportNumber);
        target =
            m_context.dialogs->saveFile(parentWidget(), QString(), ExportDir, filter, proposed);
        if (target.isEmpty())
            return false;
        if (!QFileInfo::exists(target))
            break;
        const DialogService::Answer answer = m_context.dialogs->warningYesNoCancel(
            parentWidget(), tr("Do you replace existing file?"));
        if (answer == DialogService::Yes)
            break;
        if (answer != DialogService::No)
            return false;
        // No: ask again, proposing the default name rather than the one typed.
    }

    // The strip may list a picture that was deleted behind the program's back; exporting
    // nothing must not look like a completed export.
    if (!QFileInfo(fileName).isFile()) {
        m_context.dialogs->error(parentWidget(), tr("The gallery picture \"%1\" no longer exists.")
                                                     .arg(QDir::toNativeSeparators(fileName)));
        return false;
    }
    QString error;
    bool copied = false;
    {
        BusyCursor busy;
        copied = Utils::CopyFileData(fileName, target, &error);
    }
    if (!copied) {
        m_context.dialogs->error(
            parentWidget(),
            tr("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(target), error));
        return false;
    }
    ++ExportNumber;
    ExportDir =
        Utils::WithTrailingBackslash(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
    return true;
}

bool TFormPreview::PrintGalleryPicture(const QString& fileName)
{
    if (fileName.isEmpty()) {
        m_context.dialogs->information(parentWidget(),
                                       tr("There is not a selected gallery picture"));
        return false;
    }
    std::unique_ptr<QPrinter> printer = m_context.printers->create();
    if (!printer)
        return false;
    // The page range and selection choices are offered, as the system's dialog always does,
    // but one job always prints the one picture.
    if (!m_context.dialogs->print(parentWidget(), printer.get()))
        return false;

    ImageIO::DecodeResult decoded;
    {
        BusyCursor busy;
        decoded = ImageIO::readFile(fileName);
    }
    if (!decoded.ok()) {
        m_context.dialogs->error(parentWidget(),
                                 tr("Cannot open file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(fileName), decoded.error));
        return false;
    }
    QImage picture = decoded.image;
    GalleryPrint::FrameGalleryPicture(picture);

    BusyCursor busy;
    QPainter painter;
    if (!printer->isValid() || !painter.begin(printer.get())) {
        m_context.dialogs->error(parentWidget(), tr("The printer cannot print: %1")
                                                     .arg(printer->printerName().isEmpty()
                                                              ? tr("no printer is installed.")
                                                              : printer->printerName()));
        return false;
    }
    GalleryPrint::DrawGalleryPage(painter, picture, printer->logicalDpiX());
    // Ends the job, also when drawing went wrong.
    return painter.end();
}
