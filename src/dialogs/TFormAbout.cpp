/*
 * Shows the About box: a banner, a link and a Close button, and provides the web addresses and the
 * support page opener behind them. The addresses are built from a host in the settings, with a
 * built-in one as fallback. The banner is read at its first paint, from the installation folder or
 * else from the program's resources, and kept by the form. A click on the link reaches
 * openSupportPage through an event filter, and each resize places the panel, link and button anew
 * from their designed rectangles.
 */
#include "TFormAbout.h"

#include "AppContext.h"
#include "DialogService.h"
#include "HelpService.h"
#include "WebOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The help's page on support and the maker.
constexpr int kSupportHelpContext = 4;

// Client size of the box as designed; the anchored controls keep their distances to its edges.
constexpr QSize kDesignSize(377, 252);
constexpr QRect kLabelRect(48, 71, 292, 26);
constexpr QRect kButtonRect(131, 196, 118, 35);

// Draws a picture as large as fits, keeping its proportions, centred.
class BannerView : public QWidget
{
public:
    // The form is kept by reference and must outlive the view's painting; the view sits in the
    // form's own panel.
    BannerView(const TFormAbout& form, QWidget* parent) : QWidget(parent), m_form(form)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage& picture = m_form.banner();
        if (picture.isNull())
            return;
        // At the design size the view is 361 by 37, the panel's 377 by 53 less margins of 8. A
        // picture of 800 by 200 is then drawn at 148 by 37, with the height as the limit.
        const QSize size = picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(rect().center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }

private:
    const TFormAbout& m_form;
};

// A banner without an alpha channel is drawn transparently: the colour of its bottom-left pixel
// is left out, as pictures on forms always have been.
QImage withTransparentBackground(const QImage& picture)
{
    if (picture.isNull() || picture.hasAlphaChannel())
        return picture;
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    // The alpha bits are forced on here and in the comparison below, so that only the colour
    // decides. The match is exact and covers the whole picture: pixels of this colour inside the
    // motif vanish too, while slightly different shades stay.
    const QRgb key = out.pixel(0, out.height() - 1) | 0xff000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] | 0xff000000u) == key)
                line[x] = 0;
        }
    }
    return out;
}

// Takes the first candidate that can be decoded. A file that exists but cannot be read does not
// end the search, and a null picture comes back when none will do.
QImage loadBanner(const QString& installDir)
{
    for (const QString& path : TFormAbout::bannerCandidates(installDir)) {
        if (!QFileInfo::exists(path))
            continue;
        QImageReader reader(path);
        const QImage picture = reader.read();
        if (!picture.isNull())
            return withTransparentBackground(picture);
    }
    return QImage();
}

} // namespace

// A value that is empty or only spaces counts as not set, so the addresses built from it never
// lack a host.
QString TFormAbout::supportHost(const AppContext& context)
{
    const QString fallback = QString::fromLatin1(kDefaultSupportHost);
    if (!context.settings)
        return fallback;
    const QString host =
        context.settings->value(QString::fromLatin1(kSupportHostValue)).toString().trimmed();
    return host.isEmpty() ? fallback : host;
}

QUrl TFormAbout::homePageUrl(const AppContext& context)
{
    return QUrl(QStringLiteral("https://%1/lumisage/").arg(supportHost(context)));
}

QUrl TFormAbout::supportPageUrl(const AppContext& context)
{
    return QUrl(QStringLiteral("https://%1/lumisage/support.html").arg(supportHost(context)));
}

void TFormAbout::openSupportPage(AppContext& context, QWidget* owner)
{
    // A missing web service counts as a failed opening and is reported the same way, provided
    // there is a dialog service.
    const bool opened = context.web && context.web->open(supportPageUrl(context));
    if (!opened && context.dialogs)
        context.dialogs->error(owner, tr("Error: File not found"), tr("Error Explore Web"));
}

QStringList TFormAbout::bannerCandidates(const QString& installDir)
{
    QStringList paths;
    if (!installDir.isEmpty())
        paths << QDir(installDir).filePath(QStringLiteral("Banner.png"));
    paths << QStringLiteral(":/lumisage/Banner.png");
    return paths;
}

TFormAbout::TFormAbout(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setWindowTitle(tr("About"));
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    resize(kDesignSize);
    // Smaller than designed, the stretched link and button would collapse.
    setMinimumSize(kDesignSize);
    setSizeGripEnabled(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    Image1 = new BannerView(*this, Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    panelLayout->addWidget(Image1);

    const QUrl home = homePageUrl(context);
    Label1 = new QLabel(home.toString(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont linkFont = font();
    linkFont.setPixelSize(15);
    linkFont.setUnderline(true);
    Label1->setFont(linkFont);
    QPalette linkPalette = Label1->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(linkPalette);
    Label1->setCursor(Qt::PointingHandCursor);
    // The label's text is the home page while a click opens the support page, so the tool tip
    // shows where the click leads.
    Label1->setToolTip(supportPageUrl(context).toString());
    // A plain text label has no clicked signal; its mouse events are picked up in eventFilter
    // instead.
    Label1->installEventFilter(this);

    BitBtn1 = new QPushButton(tr("Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormAbout::BitBtn1Click);

    layoutAnchored();
}

const QImage& TFormAbout::banner() const
{
    // Read when the box is first painted, not while the program starts.
    if (!m_bannerRead) {
        // Set before loading, so that a banner that could not be read is not looked for again at
        // every paint.
        m_bannerRead = true;
        m_banner = loadBanner(m_context.installDir);
    }
    return m_banner;
}

void TFormAbout::Label1Click()
{
    openSupportPage(m_context, this);
}

void TFormAbout::BitBtn1Click()
{
    done(mrCancel);
}

// Escape and the window's close button arrive here, and end the box with the same result as the
// Close button.
void TFormAbout::reject()
{
    done(mrCancel);
}

void TFormAbout::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutAnchored();
}

void TFormAbout::layoutAnchored()
{
    // The panel spans the top; the link and the button keep their distances to all four edges.
    Panel1->setGeometry(0, 0, width(), 53);
    // The left and top edges stay and the growth goes to the right and bottom edges. At 400 by
    // 300, dw is 23 and dh is 48: the button grows from 118 by 35 to 141 by 83 and stays 128 from
    // the right edge and 21 from the bottom.
    const int dw = width() - kDesignSize.width();
    const int dh = height() - kDesignSize.height();
    Label1->setGeometry(kLabelRect.adjusted(0, 0, dw, dh));
    BitBtn1->setGeometry(kButtonRect.adjusted(0, 0, dw, dh));
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The label goes on receiving the mouse after a press, even outside its bounds. The
        // position check lets the user call off a click by dragging away before letting go.
        if (mouse->button() == Qt::LeftButton &&
            Label1->rect().contains(mouse->position().toPoint())) {
            Label1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::keyPressEvent(QKeyEvent* event)
{
    // Without a help service the key goes on to QDialog, as does F1 with a modifier.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && m_context.help) {
        m_context.help->showContext(kSupportHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}
