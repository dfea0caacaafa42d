#pragma once

#include <QMainWindow>

struct AppContext;

// The main window: the face with its hair overlay, the Hairstyle and Make-up pages and the
// gallery strip.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(AppContext& context, QWidget* parent = nullptr);

private:
    AppContext& m_context;
};
