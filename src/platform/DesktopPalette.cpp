/*
 * Switches the application's palette to match the desktop's colour scheme. The scheme arrives over
 * D-Bus in two ways, as the answer to one asynchronous read and as later change signals; both are
 * unwrapped to a number and end in followScheme. That function keeps the palette it displaced in a
 * single process-wide slot, and whether the slot is filled also tells it that the dark palette in
 * use is its own.
 */
#include "DesktopPalette.h"

#include "Icons.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#include <optional>

namespace DesktopPalette {

namespace {

// The palette the dark one replaced, to be put back when the desktop turns light again.
std::optional<QPalette>& replaced()
{
    // Empty means no dark palette has been put in place from here, so there is nothing to restore.
    static std::optional<QPalette> palette;
    return palette;
}

const char* const kPortalService = "org.freedesktop.portal.Desktop";
const char* const kPortalPath = "/org/freedesktop/portal/desktop";
const char* const kPortalSettings = "org.freedesktop.portal.Settings";
const char* const kAppearance = "org.freedesktop.appearance";
const char* const kColorScheme = "color-scheme";

// The value inside the variants a portal wraps it in.
uint schemeOf(QVariant value)
{
    // Loops because the nesting depth can differ between the read's answer and the signal. A value
    // that is no number yields 0, which counts as no preference.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value.toUInt();
}

// Takes the portal's SettingChanged signal, which only an object's slot can.
class SchemeWatcher : public QObject
{
    Q_OBJECT
public:
    // The application is the parent, so the watcher lives as long as the reference it holds is
    // needed.
    explicit SchemeWatcher(QGuiApplication& application)
        : QObject(&application), m_application(application)
    {
    }

public slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        // The signal reports changes of other settings too, so both group and key must match.
        if (group == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme))
            followScheme(m_application, schemeOf(value.variant()));
    }

private:
    QGuiApplication& m_application;
};

} // namespace

QPalette dark()
{
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(235, 235, 235);
    const QColor disabled(127, 127, 127);
    // Qt derives from this one colour the roles that are not set below.
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 90, 90));
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(90, 160, 240));
    // The calls above set a role for all colour groups at once, so the disabled shades must come
    // after them or be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return p;
}

void followScheme(QGuiApplication& application, uint scheme)
{
    std::optional<QPalette>& light = replaced();
    if (scheme == 1) {
        // A repeated 1 must stop here: saving again would store the dark palette as the one to
        // restore.
        if (light || Icons::isDark(application.palette()))
            return;
        light = application.palette();
        application.setPalette(dark());
    } else if (light) {
        // Reached for 0, 2 and any other number, but it acts only if a palette was replaced
        // earlier; emptying the slot lets the next 1 save afresh.
        application.setPalette(*light);
        light.reset();
    }
}

void followDesktop(QGuiApplication& application)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* watcher = new SchemeWatcher(application);
    // Subscribing before the read means a change made while the answer is under way is not missed.
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                QLatin1String(kPortalSettings), QStringLiteral("SettingChanged"), watcher,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                       QLatin1String(kPortalSettings), QStringLiteral("Read"));
    read << QLatin1String(kAppearance) << QLatin1String(kColorScheme);
    // Answered while the window is made; a desktop without the portal answers with an error.
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(read, 3000), watcher);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, watcher,
                     [&application](QDBusPendingCallWatcher* call) {
                         const QDBusMessage reply = call->reply();
                         // Deletion is deferred because the call object is still emitting the
                         // signal that runs this lambda.
                         call->deleteLater();
                         // An error or a timeout after 3000 ms leaves the palette as it is; later
                         // signals can still change it.
                         if (reply.type() == QDBusMessage::ReplyMessage &&
                             !reply.arguments().isEmpty())
                             followScheme(application, schemeOf(reply.arguments().first()));
                     });
}

} // namespace DesktopPalette

#include "DesktopPalette.moc"
