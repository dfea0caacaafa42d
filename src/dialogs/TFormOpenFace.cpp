#include "TFormOpenFace.h"

#include "AppContext.h"

TFormOpenFace::TFormOpenFace(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    Q_UNUSED(m_context);
}
