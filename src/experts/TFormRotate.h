#pragma once

#include <QDialog>

struct AppContext;

class TFormRotate : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRotate(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
