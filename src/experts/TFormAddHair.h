#pragma once

#include <QDialog>

struct AppContext;

class TFormAddHair : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAddHair(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
