/*
 * Starts the uninstaller: creates the application object, then hands the system's environment and
 * a set of modal message boxes to RunUninstall, whose result becomes the exit code of the process.
 */
#include "Uninstaller.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The real message boxes, without an owner window.
class MessageBoxUi : public UninstallUi
{
public:
    bool askYesNo(const QString& caption, const QString& text) override
    {
        // Yes is the default button, so Enter agrees; every other answer returns false.
        return QMessageBox::question(nullptr, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    }
    void showMessage(const QString& caption, const QString& text) override
    {
        QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
    }
    void showError(const QString& caption, const QString& text) override
    {
        QMessageBox::critical(nullptr, caption, text, QMessageBox::Ok);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before the first widget, here a message box.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("UninstallLumisage"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));

    MessageBoxUi ui;
    return RunUninstall(UninstallEnvironment::fromSystem(), ui);
}
