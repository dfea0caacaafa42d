#pragma once

#include <QDialog>

struct AppContext;

class TFormPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TFormPreview(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
