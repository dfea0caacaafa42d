#include "Icons.h"

#include "Threads.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QTabBar>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>

#include <png.h>

#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace Icons {

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

// The sides an icon is drawn at; a request for another size is served from the nearest
// larger one (the largest for anything bigger), scaled down.
constexpr int kSides[] = {16, 20, 24, 32, 36, 38, 48, 64};

int sideFor(const QSize& size)
{
    const qint64 area = qint64(size.width()) * size.height();
    for (int side : kSides)
        if (qint64(side) * side >= area)
            return side;
    return kSides[std::size(kSides) - 1];
}

// The outlines of the drawings are in this one colour, which a dark palette replaces.
const QString kOutline = QStringLiteral("#26364a");

// The outline colour of the palette the application has now; invalid for a light palette,
// which keeps the drawings' own. Asked on the window thread only.
QColor currentOutline()
{
    return lineInk(QGuiApplication::palette(), QColor());
}

// The key of an icon drawn with an outline colour: its name, and the colour when it is not the
// drawing's own.
QString inkedName(const QString& name, const QColor& outline)
{
    return outline.isValid() ? name + QLatin1Char('@') + outline.name() : name;
}

QImage renderInked(const QString& key, QSize size)
{
    const qsizetype at = key.indexOf(QLatin1Char('@'));
    if (at < 0)
        return render(key, size);
    return render(key.left(at), size, QColor(key.mid(at + 1)));
}

// Icons drawn ahead on a worker thread (see prepare()), by name (with its outline colour) and
// side. They stay for any
// other icon of the same name; a window's worth is a few hundred kilobytes.
struct PreparedIcons
{
    QMutex mutex;
    QHash<QPair<QString, int>, std::shared_future<QImage>> images;
};

PreparedIcons& prepared()
{
    static PreparedIcons icons;
    return icons;
}

// Draws the icons one after the other on one worker thread: a window's icons take a few
// milliseconds, and more threads would cost the window's own thread their starting.
void prepareIcons(const QList<QPair<QString, QSize>>& wanted)
{
    const QColor outline = currentOutline();
    auto jobs =
        std::make_shared<std::vector<std::pair<std::pair<QString, int>, std::promise<QImage>>>>();
    {
        PreparedIcons& icons = prepared();
        const QMutexLocker lock(&icons.mutex);
        for (const auto& [name, size] : wanted) {
            if (size.isEmpty() || !contains(name))
                continue;
            const auto key = qMakePair(inkedName(name, outline), sideFor(size));
            if (icons.images.contains(key))
                continue;
            std::promise<QImage> promise;
            icons.images.insert(key, promise.get_future().share());
            jobs->emplace_back(std::make_pair(key.first, key.second), std::move(promise));
        }
    }
    if (jobs->empty())
        return;
    QThreadPool::globalInstance()->start(Threads::AwayFromHere([jobs] {
        for (auto& [key, promise] : *jobs)
            promise.set_value(renderInked(key.first, QSize(key.second, key.second)));
    }));
}

// The drawing prepared for the name and side, waited for when still being drawn.
std::optional<QImage> preparedIcon(const QString& name, int side)
{
    std::shared_future<QImage> image;
    {
        PreparedIcons& icons = prepared();
        const QMutexLocker lock(&icons.mutex);
        const auto found = icons.images.constFind(qMakePair(name, side));
        if (found == icons.images.constEnd())
            return std::nullopt;
        image = *found;
    }
    return image.get();
}

// Draws an icon at a side the first time that side is asked for, not before: a window
// holding a hundred icons costs nothing until it is painted. It hands out what an icon
// holding every side from the start hands out, pixel for pixel: a size is served from the
// smallest side at least as large (by area), else from the largest, scaled down smoothly, and
// other modes than Normal are the style's rendering of that picture.
class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(const QString& name) : m_name(name) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap picture = drawn(size);
        if (picture.isNull())
            return picture;
        const QSize actual = fitted(picture.size(), size);
        if (picture.size() != actual)
            picture = picture.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap generated =
                QApplication::style()->generatedIconPixmap(mode, picture, &option);
            if (!generated.isNull())
                picture = generated;
        }
        return picture;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return fitted(QSize(sideFor(size), sideFor(size)), size);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : kSides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine* clone() const override
    {
        auto* copy = new LazyIconEngine(m_name);
        copy->m_drawn = m_drawn;
        copy->m_outline = m_outline;
        return copy;
    }

    QString key() const override { return QStringLiteral("LumisageLazyIcon"); }

    QString iconName() override { return m_name; }

private:
    // The drawing's size kept within the asked size, its shape kept.
    static QSize fitted(QSize drawing, const QSize& size)
    {
        if (!drawing.isNull() &&
            (drawing.width() > size.width() || drawing.height() > size.height()))
            drawing.scale(size, Qt::KeepAspectRatio);
        return drawing;
    }

    QPixmap drawn(const QSize& size)
    {
        // A palette of another darkness draws the outlines anew.
        const QColor outline = currentOutline();
        if (outline != m_outline) {
            m_drawn.clear();
            m_outline = outline;
        }
        const int side = sideFor(size);
        auto found = m_drawn.constFind(side);
        if (found != m_drawn.constEnd())
            return *found;
        const QString key = inkedName(m_name, outline);
        const std::optional<QImage> ahead = preparedIcon(key, side);
        const QImage image = ahead ? *ahead : renderInked(key, QSize(side, side));
        const QPixmap picture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
        m_drawn.insert(side, picture);
        return picture;
    }

    QString m_name;
    QHash<int, QPixmap> m_drawn;
    QColor m_outline; // what m_drawn was drawn with
};

// One of the style's own icons, looked up when first painted: the first look-up reads the
// desktop's icon theme and loads Qt's icon and image plugins, which a window not yet shown
// (or a menu bar's overflow button never shown) need not wait for.
class StandardIconEngine : public QIconEngine
{
public:
    StandardIconEngine(const QStyle* style, QStyle::StandardPixmap which,
                       Qt::LayoutDirection direction, const QWidget* widget)
        : m_style(style), m_which(which), m_direction(direction), m_widget(widget)
    {
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return resolved().pixmap(size, 1.0, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return resolved().actualSize(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        resolved().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return resolved().availableSizes(mode, state);
    }

    QIconEngine* clone() const override
    {
        auto* copy = new StandardIconEngine(m_style, m_which, m_direction, m_widget);
        copy->m_icon = m_icon;
        return copy;
    }

    QString key() const override { return QStringLiteral("LumisageStandardIcon"); }

private:
    const QIcon& resolved()
    {
        if (!m_icon) {
            const QStyle* style = m_style ? m_style.data() : QApplication::style();
            // Of the asking option the style reads only the direction (arrows point back).
            QStyleOption option;
            option.direction = m_direction;
            m_icon = style->standardIcon(m_which, &option, m_widget);
        }
        return *m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    Qt::LayoutDirection m_direction;
    QPointer<const QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

} // namespace

QStringList names()
{
    QStringList result;
    const QStringList files =
        QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files)
        result.append(file.chopped(4));
    result.sort();
    return result;
}

bool contains(const QString& name)
{
    // Plain role names only; a name is never a path.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
    return plain.match(name).hasMatch() && QFile::exists(resourcePath(name));
}

QImage render(const QString& name, QSize size)
{
    return render(name, size, QColor());
}

QImage render(const QString& name, QSize size, const QColor& outline)
{
    if (!contains(name) || size.isEmpty())
        return QImage();
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QByteArray svg = file.readAll();
    if (outline.isValid())
        svg.replace(kOutline.toLatin1(), outline.name().toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

void prepare(const QWidget* window)
{
    const qreal ratio = window->devicePixelRatioF();
    QList<QPair<QString, QSize>> wanted;
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    for (const QAbstractButton* button : buttons) {
        // A tool bar keeps its buttons hidden until it first lays them out: they go with the
        // bar (and their actions, for the bar's own buttons).
        const auto* bar = qobject_cast<const QToolBar*>(button->parentWidget());
        const auto* tool = qobject_cast<const QToolButton*>(button);
        const QAction* action = tool ? tool->defaultAction() : nullptr;
        const bool shown = bar ? bar->isVisibleTo(window) && (!action || action->isVisible())
                               : button->isVisibleTo(window);
        if (shown)
            wanted.append({button->icon().name(), button->iconSize() * ratio});
    }
    const QList<QTabBar*> bars = window->findChildren<QTabBar*>();
    for (const QTabBar* bar : bars)
        if (bar->isVisibleTo(window))
            for (int tab = 0; tab < bar->count(); ++tab)
                wanted.append({bar->tabIcon(tab).name(), bar->iconSize() * ratio});
    prepareIcons(wanted);
}

bool isPrepared(const QString& name, QSize size)
{
    PreparedIcons& icons = prepared();
    const QMutexLocker lock(&icons.mutex);
    return !size.isEmpty() &&
           icons.images.contains(qMakePair(inkedName(name, currentOutline()), sideFor(size)));
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Button).lightness() < 128;
}

QColor lineInk(const QPalette& palette, const QColor& lightInk)
{
    if (!isDark(palette))
        return lightInk;
    // The button text a little softened towards the button, as the drawings' own outline is
    // on a light button.
    const QColor text = palette.color(QPalette::ButtonText);
    const QColor button = palette.color(QPalette::Button);
    return QColor(text.red() + (button.red() - text.red()) / 6,
                  text.green() + (button.green() - text.green()) / 6,
                  text.blue() + (button.blue() - text.blue()) / 6);
}

QIcon icon(const QString& name)
{
    if (!contains(name))
        return QIcon();
    // Drawn by the program itself, so no image or icon plugin is needed to show them.
    return QIcon(new LazyIconEngine(name));
}

LazyIconStyle::LazyIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                  const QWidget* widget) const
{
    const Qt::LayoutDirection direction =
        option ? option->direction : QGuiApplication::layoutDirection();
    return QIcon(new StandardIconEngine(baseStyle(), which, direction, widget));
}

QImage readPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.constData(), static_cast<size_t>(data.size())))
        return {};
    // 16-bit files would be taken for linear light and converted; ours are 8-bit.
    if (png.format & PNG_FORMAT_FLAG_LINEAR) {
        png_image_free(&png);
        return {};
    }
    // Blue, green, red, alpha in memory is ARGB32 on a little-endian machine; 8-bit output is
    // never premultiplied.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    png.format = PNG_FORMAT_BGRA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
    if (image.isNull() ||
        !png_image_finish_read(&png, nullptr, image.bits(),
                               static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

} // namespace Icons
