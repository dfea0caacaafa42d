#include "TFormSaveHair.h"

#include "AppContext.h"

TFormSaveHair::TFormSaveHair(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    Q_UNUSED(m_context);
}
