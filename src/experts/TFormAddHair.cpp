#include "TFormAddHair.h"

#include "AppContext.h"

TFormAddHair::TFormAddHair(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    Q_UNUSED(m_context);
}
