#include "TFormMain.h"

#include "AppContext.h"

TFormMain::TFormMain(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Lumisage"));
    setFixedSize(650, 444);
}
