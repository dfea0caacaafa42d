#include "AppContext.h"
#include "CursorTable.h"
#include "DesktopWebOpener.h"
#include "ExecModalRunner.h"
#include "HelpWindow.h"
#include "HtmlHelpService.h"
#include "Icons.h"
#include "InstallLayout.h"
#include "QtDialogService.h"
#include "RandomSource.h"
#include "SystemPrinterFactory.h"
#include "TFormAbout.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormOpenFace.h"
#include "TFormPreview.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "FaceLandmarks.h"
#include "FaceFile.h"

#include <QApplication>
#include <QIcon>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <thread>

#ifdef LUMISAGE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

int main(int argc, char** argv)
{
    // Work the first window waits for that needs no application object runs on a second thread
    // while the application connects to the display: fontconfig reading its configuration and
    // font caches (Qt finds it done when the first widget asks for a font), the locked memory of
    // the face cipher, and the window icon, read from beside the program file.
    QImage icon;
    std::jthread early([&icon] {
#ifdef LUMISAGE_HAVE_FONTCONFIG
        FcInit();
#endif
        PrepareFaceCipher();
        const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
        if (!program.filePath().isEmpty())
            icon = Icons::readPng(program.absolutePath() + QStringLiteral("/Lumisage.png"));
    });

    QApplication app(argc, argv);
    QApplication::setStyle(new Icons::LazyIconStyle);
    QApplication::setApplicationName(QStringLiteral("Lumisage"));
    QApplication::setOrganizationName(QString::fromLatin1(InstallLayout::kOrganisation));
    QApplication::setDesktopFileName(QStringLiteral("Lumisage"));

    QSettings settings(QString::fromLatin1(InstallLayout::kOrganisation),
                       QString::fromLatin1(InstallLayout::kApplication));
    RandomSource random;
    random.randomize();
    QtDialogService dialogs;
    ExecModalRunner modal;
    DesktopWebOpener web;
    SystemPrinterFactory printers;
    CursorTable cursors;

    AppContext context;
    context.installDir = InstallLayout::programInstallDir();
    context.settings = &settings;
    context.dialogs = &dialogs;
    context.modal = &modal;
    context.web = &web;
    context.printers = &printers;
    context.random = &random;
    context.cursors = &cursors;
    HtmlHelpService help(context.installDir);
    context.help = &help;

    // The icon is read as the PNG it is, without Qt's reader: that would first look through
    // every image plugin Qt has.
    early.join();
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));

    // Every window is made once, in this order, and lives until the program ends.
    TFormMain formMain(context);
    TFormPreview formPreview(context, &formMain);
    TFormFaceExpert formFaceExpert(context, &formMain);
    TFormAddHair formAddHair(context, &formMain);
    TFormSaveHair formSaveHair(context, &formMain);
    TFormAbout formAbout(context, &formMain);
    TFormOpenFace formOpenFace(context, &formMain);
    TFormRotate formRotate(context, &formMain);
    formMain.setForms({&formPreview, &formFaceExpert, &formAddHair, &formSaveHair, &formAbout,
                       &formOpenFace, &formRotate});

    // The program ends with its main window, whatever other window (help) is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&formMain, &TFormMain::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    formMain.show();
    if (QScreen* screen = formMain.screen()) {
        QRect frame = formMain.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        formMain.move(frame.topLeft());
    }
    const int result = app.exec();
    // Everything the program keeps is written by now. A landmark model still loading would
    // hold the process until it is read; it is abandoned instead.
    if (formMain.Landmarks && formMain.Landmarks->loading()) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
