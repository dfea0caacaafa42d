#include "TFormRotate.h"

#include "AppContext.h"

TFormRotate::TFormRotate(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    Q_UNUSED(m_context);
}
