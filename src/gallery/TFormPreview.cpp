#include "TFormPreview.h"

#include "AppContext.h"

TFormPreview::TFormPreview(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    Q_UNUSED(m_context);
}
