#pragma once

#include "ModalResult.h"

#include <QDialog>
#include <QImage>
#include <QUrl>

struct AppContext;
class QFrame;
class QLabel;
class QKeyEvent;
class QPushButton;

// The About box: the banner, the address of the home page as a link that opens the support
// page, and a Close button (Enter and Esc). Sizeable; the link and the button follow the
// window's edges. Made once and shown again whenever it is needed.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    // The maker's web site: the host is the setting "SupportHost", else kDefaultSupportHost.
    static constexpr const char* kSupportHostValue = "SupportHost";
    static constexpr const char* kDefaultSupportHost = "www.korvane.com";
    static QString supportHost(const AppContext& context);
    // The home page, shown as the link's text, and the support page the link opens.
    static QUrl homePageUrl(const AppContext& context);
    static QUrl supportPageUrl(const AppContext& context);
    // Opens the support page in the user's browser; when nothing can open it, says so in a box
    // owned by Owner. The main window's "Support e-mail" item does the same.
    static void openSupportPage(AppContext& context, QWidget* owner);

    // Where the banner is looked for: the install directory, then the program's resources.
    static QStringList bannerCandidates(const QString& installDir);

    explicit TFormAbout(AppContext& context, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QWidget* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // The banner picture; null when none was found (the panel then stays empty).
    const QImage& banner() const;

    void Label1Click();
    void BitBtn1Click();

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F1: the help's page on support and the maker.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutAnchored();

    AppContext& m_context;
    mutable QImage m_banner;
    mutable bool m_bannerRead = false;
};
