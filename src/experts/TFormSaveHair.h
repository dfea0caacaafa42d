#pragma once

#include <QDialog>

struct AppContext;

class TFormSaveHair : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSaveHair(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
