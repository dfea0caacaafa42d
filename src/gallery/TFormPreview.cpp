#include "TFormPreview.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "DialogService.h"
#include "GalleryPrint.h"
#include "HelpService.h"
#include "Icons.h"
#include "ImageIO.h"
#include "ModalRunner.h"
#include "PictureView.h"
#include "PrinterFactory.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>

namespace {

// The gallery's page of the help.
constexpr int kGalleryHelpContext = 14;

QString nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why a file cannot be written, as the system says it.
QString whyNotWritable(const QString& path)
{
    QFile probe(path);
    const bool existed = probe.exists();
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        return probe.errorString();
    probe.close();
    if (!existed)
        probe.remove();
    return QCoreApplication::translate("TFormPreview", "The file was not written.");
}

// A print job that could not start: into a file (Print to File), the file cannot be made;
// on a printer, there is none or it refuses.
QString cannotStartJob(const QPrinter& printer, const QString& picture)
{
    const QString output = printer.outputFileName();
    if (!output.isEmpty())
        return QCoreApplication::translate("TFormPreview", "Cannot create file \"%1\". %2")
            .arg(nativeName(output), whyNotWritable(output));
    if (printer.printerName().isEmpty())
        return QCoreApplication::translate("TFormPreview",
                                           "Cannot print file \"%1\". No printer is installed.")
            .arg(nativeName(picture));
    return QCoreApplication::translate(
               "TFormPreview",
               "Cannot print file \"%1\". The printer \"%2\" cannot start a print job.")
        .arg(nativeName(picture), printer.printerName());
}

// The end of a job: a file must now be there, and a printer must not report an error.
bool jobDone(const QPrinter& printer)
{
    const QString output = printer.outputFileName();
    if (!output.isEmpty()) {
        const QFileInfo written(output);
        return written.isFile() && written.size() > 0;
    }
    return printer.printerState() != QPrinter::Error;
}

QString cannotFinishJob(const QPrinter& printer, const QString& picture)
{
    const QString output = printer.outputFileName();
    if (!output.isEmpty())
        return QCoreApplication::translate("TFormPreview", "Cannot create file \"%1\". %2")
            .arg(nativeName(output), whyNotWritable(output));
    return QCoreApplication::translate(
               "TFormPreview",
               "Cannot print file \"%1\". The printer \"%2\" did not take the print job.")
        .arg(nativeName(picture), printer.printerName());
}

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

    // Enter presses the button that has the focus, and Export when none has it.
    BitBtn1 = new QPushButton(Icons::icon(QStringLiteral("print")), tr("Print"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(241, 39, 88, 29);
    BitBtn1->setAutoDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrPrint); });

    bClose = new QPushButton(Icons::icon(QStringLiteral("close")), tr(" Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setGeometry(241, 74, 88, 29);
    bClose->setAutoDefault(true);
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
        // The reader's reason names the file already.
        m_context.dialogs->error(parentWidget(), decoded.error);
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

    // The gallery file is small: read whole, then written whole, so a failure on either side
    // is told as what it is. The strip may list a picture that was deleted behind the
    // program's back; exporting nothing must not look like a completed export.
    QString failure;
    {
        BusyCursor busy;
        QFile source(fileName);
        QByteArray bytes;
        if (source.open(QIODevice::ReadOnly))
            bytes = source.readAll();
        if (!source.isOpen() || source.error() != QFileDevice::NoError) {
            failure = tr("Cannot open file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(fileName), source.errorString());
        } else {
            QSaveFile copy(target);
            if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() ||
                !copy.commit())
                failure = tr("Cannot create file \"%1\". %2")
                              .arg(QDir::toNativeSeparators(target), copy.errorString());
        }
    }
    if (!failure.isEmpty()) {
        m_context.dialogs->error(parentWidget(), failure);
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
        m_context.dialogs->error(parentWidget(), decoded.error);
        return false;
    }
    QImage picture = decoded.image;
    GalleryPrint::FrameGalleryPicture(picture);

    QString failure;
    {
        BusyCursor busy;
        QPainter painter;
        if (!printer->isValid() || !painter.begin(printer.get())) {
            failure = cannotStartJob(*printer, fileName);
        } else {
            GalleryPrint::DrawGalleryPage(painter, picture, printer->logicalDpiX());
            // Ends the job, also when drawing went wrong; then whether the job got through.
            const bool ended = painter.end();
            if (!ended || !jobDone(*printer))
                failure = cannotFinishJob(*printer, fileName);
        }
    }
    if (!failure.isEmpty()) {
        m_context.dialogs->error(parentWidget(), failure);
        return false;
    }
    return true;
}

void TFormPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && m_context.help) {
        m_context.help->showContext(kGalleryHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}
