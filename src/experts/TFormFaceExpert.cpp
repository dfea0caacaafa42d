#include "TFormFaceExpert.h"

#include "AppContext.h"

TFormFaceExpert::TFormFaceExpert(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    Q_UNUSED(m_context);
}
