#include "AppContext.h"
#include "InstallLayout.h"
#include "RandomSource.h"
#include "TFormAbout.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormMain.h"
#include "TFormOpenFace.h"
#include "TFormPreview.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumisage"));
    QApplication::setOrganizationName(QString::fromLatin1(InstallLayout::kOrganisation));

    QSettings settings(QString::fromLatin1(InstallLayout::kOrganisation),
                       QString::fromLatin1(InstallLayout::kApplication));
    RandomSource random;
    random.randomize();

    AppContext context;
    context.installDir = InstallLayout::programInstallDir();
    context.settings = &settings;
    context.random = &random;

    // Every window is made once, in this order, and lives until the program ends.
    TFormMain formMain(context);
    TFormPreview formPreview(context, &formMain);
    TFormFaceExpert formFaceExpert(context, &formMain);
    TFormAddHair formAddHair(context, &formMain);
    TFormSaveHair formSaveHair(context, &formMain);
    TFormAbout formAbout(context, &formMain);
    TFormOpenFace formOpenFace(context, &formMain);
    TFormRotate formRotate(context, &formMain);

    formMain.show();
    return app.exec();
}
