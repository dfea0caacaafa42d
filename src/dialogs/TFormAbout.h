#pragma once

#include <QDialog>

struct AppContext;

class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
