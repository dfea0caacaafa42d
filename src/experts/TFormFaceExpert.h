#pragma once

#include <QDialog>

struct AppContext;

class TFormFaceExpert : public QDialog
{
    Q_OBJECT
public:
    explicit TFormFaceExpert(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
