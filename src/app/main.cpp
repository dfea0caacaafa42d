#include "AppContext.h"
#include "CursorTable.h"
#include "DesktopPalette.h"
#include "DesktopWebOpener.h"
#include "EndSignals.h"
#include "ExecModalRunner.h"
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "FilePlaces.h"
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
#include "TMakeup.h"
#include "Threads.h"
#include "Utils.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#ifdef LUMISAGE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// Handles everything but the user's input until the window is on screen (its first paint is
// part of that) or a second has passed: input that comes meanwhile waits in the queue.
void waitUntilExposed(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(1000);
    while (handle && !handle->isExposed() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
}

} // namespace

// "--help" and "--version" answer on the terminal and end the program before any window; true
// when one of them was given (the exit code then goes in *code).
static bool answerOnTerminal(int argc, char** argv, int* code)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Lumisage %s\n", LUMISAGE_VERSION);
            *code = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: lumisage [--help] [--version] [FILE]\n"
                        "Try hairstyles and make-up on a photograph of a face.\n\n"
                        "  --help     show this text and end\n"
                        "  --version  show the version and end\n\n"
                        "Without options Lumisage opens its window with the face last used.\n"
                        "A face file (.mff, .eff) given as FILE becomes the current face; a\n"
                        "photograph opens in the face expert.\n");
            *code = 0;
            return true;
        }
    }
    return false;
}

int main(int argc, char** argv)
{
    if (int code = 0; answerOnTerminal(argc, argv, &code))
        return code;

    // Qt takes the first thread that makes one of its objects for the main thread: this one
    // makes its own before the helpers below make theirs.
    QThread::currentThread();

    // Botan locks a pool of key memory at the cipher's first key, page by page, each page with
    // its own mapping and guard pages: 512 KiB of them are some 640 system calls, each holding
    // the process's memory map while the windows are made. The face cipher
    // keeps a few small keys there; 64 KiB hold them with room to spare. A value set in the
    // environment stays.
    setenv("BOTAN_MLOCK_POOL_SIZE", "64", 0);

    // The face finder module is the one installed beside this program file.
    FaceLandmarks::programModuleOnly();

    // While the application connects to the display, a thread readies fontconfig, reading its
    // configuration and font caches (Qt finds it done when the first widget asks for a font),
    // and reads the window icon from beside the program file. This thread and the face reader
    // below run at a lower priority: on two processors they would otherwise take turns with
    // this thread and the X server it waits for.
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    const QString programDir = program.filePath().isEmpty() ? QString() : program.absolutePath();
    QImage icon;
    std::jthread early(Threads::AwayFromHere([&icon, &programDir] {
        Utils::LowerCurrentThreadPriority();
#ifdef LUMISAGE_HAVE_FONTCONFIG
        FcInit();
#endif
        if (!programDir.isEmpty())
            // In the form a pixmap keeps it, so that making the pixmap is no conversion.
            icon = Icons::readPng(programDir + QStringLiteral("/Lumisage.png"))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }));

    QApplication app(argc, argv);

    // The session bus: the desktop is asked over it whether it shows the menu bar itself, and
    // the accessibility bridge asks it for its own bus at the first widget text. The first to
    // ask connects, which without a running bus means starting one: the process is forked and
    // the child runs dbus-launch. A child forked while another thread of the program holds a
    // lock (the memory allocator's, say) can hang before it runs the new program, and the
    // program with it, waiting for its answer. So the bus is connected here, on this thread,
    // while no thread of the program's own runs: the fontconfig thread has ended, and the others
    // start after it.
    early.join();
    QDBusConnection::sessionBus();
    // A desktop that only states a dark preference (GNOME) gets a dark palette; one whose theme
    // hands Qt a palette (KDE, qt6ct) has it already.
    DesktopPalette::followDesktop(app);

    // The font database and the fallback families of the program's font, which all threads
    // share, are made on a thread of their own while the window's first widgets are made,
    // before its first text asks for them.
    std::jthread fonts(Threads::AwayFromHere([] {
        QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Lumisage"));
    }));

    // The face the main window shows first, named by the settings, is read, deciphered and
    // decoded on a thread of its own while the windows are made.
    TFaceContents startFace;
    std::jthread faceReader(Threads::AwayFromHere([&startFace, &programDir] {
        Utils::LowerCurrentThreadPriority();
        PrepareFaceCipher();
        if (programDir.isEmpty())
            return;
        const QSettings settings(QString::fromLatin1(InstallLayout::kOrganisation),
                                 QString::fromLatin1(InstallLayout::kApplication));
        startFace = TMakeup::ReadFace(InstallLayout::StartFaceFile(
            Utils::WithTrailingBackslash(QDir::toNativeSeparators(programDir)),
            settings.value(QString::fromLatin1(InstallLayout::kFaceFileValue)).toString()));
    }));

    QApplication::setStyle(new Icons::LazyIconStyle);
    QApplication::setApplicationName(QStringLiteral("Lumisage"));
    QApplication::setOrganizationName(QString::fromLatin1(InstallLayout::kOrganisation));
    // The application's id: the name of its menu entry, which a Wayland desktop finds the
    // window's name and icon by.
    QApplication::setDesktopFileName(InstallLayout::DesktopFileId(programDir));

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
    // A package's installation is read-only to its users: their own files go to their data
    // folder then.
    context.userDir = FilePlaces::UserFilesFolder(context.installDir, FilePlaces::UserDataFolder());
    context.settings = &settings;
    context.dialogs = &dialogs;
    context.modal = &modal;
    context.web = &web;
    context.printers = &printers;
    context.random = &random;
    context.cursors = &cursors;
    HtmlHelpService help(context.installDir);
    context.help = &help;

    // Every window is made once, in this order, and lives until the program ends. The main
    // window is shown and painted first; the others, hidden until asked for, are made right
    // after it is on screen and before the program takes any input from the user.
    TFormMain formMain(context);

    // The program ends with its main window, whatever other window (help) is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&formMain, &TFormMain::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    EndSignals::Watch(&formMain, [&formMain] { formMain.EndWithoutAsking(); });

    // The main window takes the face read ahead when it opens that same file.
    faceReader.join();
    fonts.join();
    formMain.Makeup1->OfferFace(std::move(startFace));
    // Centred on the screen before it shows, so that it does not move once it is there: its
    // fixed size is known once its layout has run.
    formMain.layout()->activate();
    if (QScreen* screen = formMain.screen()) {
        QRect frame(QPoint(), formMain.size());
        frame.moveCenter(screen->availableGeometry().center());
        formMain.move(frame.topLeft());
    }
    // The program's icon is set once the main window's native window is made and before it
    // shows: Qt then hands the icon to the window system once instead of twice, and the
    // windows made later take it as they are made. It is read as the PNG it is, without Qt's
    // reader, which would first look through every image plugin Qt has.
    formMain.winId();
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(std::move(icon))));
    formMain.show();
    waitUntilExposed(formMain);

    TFormPreview formPreview(context, &formMain);
    TFormFaceExpert formFaceExpert(context, &formMain);
    TFormAddHair formAddHair(context, &formMain);
    TFormSaveHair formSaveHair(context, &formMain);
    TFormAbout formAbout(context, &formMain);
    TFormOpenFace formOpenFace(context, &formMain);
    TFormRotate formRotate(context, &formMain);
    formMain.setForms({&formPreview, &formFaceExpert, &formAddHair, &formSaveHair, &formAbout,
                       &formOpenFace, &formRotate});

    // A file named on the command line ("lumisage FILE", the menu entry's %f) opens once the
    // windows are there.
    if (argc > 1 && argv[1][0] != '-') {
        const QString given = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(0, &formMain, [&formMain, given] { formMain.OpenGivenFile(given); });
    }

    const int result = app.exec();
    // Everything the program keeps is written by now. A landmark model still loading would
    // hold the process until it is read; it is abandoned instead.
    if (formMain.MakeupPage1->Landmarks && formMain.MakeupPage1->Landmarks->loading()) {
        std::fflush(nullptr);
        std::_Exit(result);
    }
    return result;
}
