#include "TFormAbout.h"

#include "AppContext.h"

TFormAbout::TFormAbout(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    Q_UNUSED(m_context);
}
