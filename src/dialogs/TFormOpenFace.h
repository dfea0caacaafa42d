#pragma once

#include <QDialog>

struct AppContext;

class TFormOpenFace : public QDialog
{
    Q_OBJECT
public:
    explicit TFormOpenFace(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
