#include "Icons.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    // Each name becomes a row of its own, so a failure names the icon. An icon added for a button
    // belongs in this list too.
    void drawsEveryButtonIcon_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList roles{
            // main tool bar and tabs
            "open-face", "open-file", "face-expert", "hair-expert", "random-show", "help",
            "tab-hairstyle", "tab-makeup",
            // make-up page
            "outline", "eyes", "lipstick", "lip-line", "pencil", "applicator", "big-brush", "undo",
            "reload", "color-reset", "find-regions",
            // gallery tool bar
            "gallery-add", "first", "last", "export", "print", "delete-all", "show-numbers",
            // frame buttons
            "move-left", "move-right", "move-up", "move-down", "stretch-width", "shrink-width",
            "stretch-height", "shrink-height", "stretch-both", "shrink-both", "frame-reset",
            // experts
            "open", "zoom-out", "rotate", "shape-oval", "shape-wide", "shape-long", "shape-rect",
            "shape-try", "carve-auto", "carve-hand", "eraser-1", "eraser-2", "eraser-3", "save",
            "close"};
        for (const QString& role : roles)
            QTest::newRow(qPrintable(role)) << role;
    }
    void drawsEveryButtonIcon()
    {
        QFETCH(QString, name);
        QVERIFY(Icons::contains(name));
        QVERIFY(Icons::names().contains(name));
        const QImage image = Icons::render(name, QSize(32, 32));
        QCOMPARE(image.size(), QSize(32, 32));
        // Counts nearly solid pixels and fully transparent ones among the 1024 of a 32 x 32 image.
        // An empty image fails the first limit of 100, and a filled square fails the second of 20;
        // soft edge pixels count as neither.
        int opaque = 0;
        int clear = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                opaque += alpha > 200 ? 1 : 0;
                clear += alpha == 0 ? 1 : 0;
            }
        }
        // A real drawing: a good part covered, with transparent space around it.
        QVERIFY2(opaque > 100, qPrintable(QString::number(opaque)));
        QVERIFY(clear > 20);
        const QIcon icon = Icons::icon(name);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));
    }

    // An icon is drawn at a size only when that size is first asked for; whatever is asked,
    // in whatever order, it hands out what an icon holding every size from the start does.
    void drawsEachSizeAsAnIconHoldingAllSizes()
    {
        const QString name = QStringLiteral("lipstick");
        QIcon full;
        // These must be the sizes the lazy icon offers, as the comparison of availableSizes below
        // requires. A size added to one side has to be added to the other.
        for (int side : {16, 20, 24, 32, 36, 38, 48, 64})
            full.addPixmap(QPixmap::fromImage(Icons::render(name, QSize(side, side))));
        const QIcon lazy = Icons::icon(name);
        QCOMPARE(lazy.availableSizes(), full.availableSizes());
        // The sizes are mixed on purpose: 100 is above the largest, 12 below the smallest, 22, 37
        // and 40 fall between two sizes, and 20, 64 and 16 match exactly. The jumbled order shows
        // that sizes drawn earlier do not change what a later request gets.
        for (int side : {100, 22, 20, 12, 37, 64, 16, 40}) {
            const QSize size(side, side);
            QCOMPARE(lazy.actualSize(size), full.actualSize(size));
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                const QImage expected = full.pixmap(size, mode).toImage();
                QCOMPARE(lazy.pixmap(size, mode).toImage(), expected);
                // Painted the way a button paints it.
                QImage painted(size, QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds undefined pixels, so it is cleared before the copy is taken.
                // Both images then start out equal, and they part as soon as one is painted on.
                painted.fill(Qt::transparent);
                QImage reference = painted;
                {
                    // The inner block ends the painter before the image is compared.
                    QPainter painter(&painted);
                    lazy.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
                }
                {
                    QPainter painter(&reference);
                    full.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
                }
                QCOMPARE(painted, reference);
            }
        }
    }

    // A window's icons drawn ahead on worker threads, those on buttons and tab bars that are
    // not hidden at the sizes they are shown at, are the pictures drawn at paint time.
    void preparedIconsAreThoseDrawnAtPaint()
    {
        QWidget window;
        auto* big = new QToolButton(&window);
        big->setIcon(Icons::icon(QStringLiteral("gallery-add")));
        big->setIconSize(QSize(32, 32));
        auto* small = new QToolButton(&window);
        small->setIcon(Icons::icon(QStringLiteral("first")));
        small->setIconSize(QSize(20, 20));
        auto* hidden = new QToolButton(&window);
        hidden->setIcon(Icons::icon(QStringLiteral("shape-try")));
        hidden->setIconSize(QSize(36, 36));
        hidden->hide();
        auto* tabs = new QTabBar(&window);
        tabs->setIconSize(QSize(24, 24));
        tabs->addTab(Icons::icon(QStringLiteral("tab-makeup")), QStringLiteral("Make-up"));

        // A tool bar's buttons, its own and one added as a widget, are hidden until it lays
        // them out: they are prepared with the bar.
        auto* bar = new QToolBar(&window);
        bar->setIconSize(QSize(38, 38));
        bar->addAction(Icons::icon(QStringLiteral("rotate")), QStringLiteral("Rotate"));
        auto* added = new QToolButton;
        added->setIcon(Icons::icon(QStringLiteral("export")));
        added->setIconSize(QSize(24, 24));
        bar->addWidget(added);
        QAction* gone =
            bar->addAction(Icons::icon(QStringLiteral("carve-hand")), QStringLiteral("x"));
        gone->setVisible(false);

        Icons::prepare(&window);
        QVERIFY(Icons::isPrepared(QStringLiteral("rotate"), QSize(38, 38)));
        QVERIFY(Icons::isPrepared(QStringLiteral("export"), QSize(24, 24)));
        QVERIFY(!Icons::isPrepared(QStringLiteral("carve-hand"), QSize(38, 38)));
        QVERIFY(Icons::isPrepared(QStringLiteral("gallery-add"), QSize(32, 32)));
        QVERIFY(Icons::isPrepared(QStringLiteral("first"), QSize(20, 20)));
        QVERIFY(Icons::isPrepared(QStringLiteral("tab-makeup"), QSize(24, 24)));
        QVERIFY(!Icons::isPrepared(QStringLiteral("shape-try"), QSize(36, 36)));
        QVERIFY(!Icons::isPrepared(QStringLiteral("first"), QSize(32, 32)));

        const auto drawn = [](const QString& name, int side) {
            return QPixmap::fromImage(Icons::render(name, QSize(side, side))).toImage();
        };
        QCOMPARE(big->icon().pixmap(QSize(32, 32)).toImage(), drawn("gallery-add", 32));
        QCOMPARE(small->icon().pixmap(QSize(20, 20)).toImage(), drawn("first", 20));
        QCOMPARE(tabs->tabIcon(0).pixmap(QSize(24, 24)).toImage(), drawn("tab-makeup", 24));
        // Another icon of a prepared name and size hands out the same picture.
        QCOMPARE(Icons::icon(QStringLiteral("first")).pixmap(QSize(20, 20)).toImage(),
                 drawn("first", 20));
    }

    // The style's own icons, looked up when first painted, look as the style's own do.
    void styleIconsAsTheStyleDraws()
    {
        QStyle* base = QApplication::style();
        Icons::LazyIconStyle lazy(QStyleFactory::create(base->name()));
        for (QStyle::StandardPixmap which :
             {QStyle::SP_DialogSaveButton, QStyle::SP_DialogCancelButton, QStyle::SP_DirOpenIcon,
              QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ArrowBack}) {
            const QIcon expected = base->standardIcon(which);
            const QIcon icon = lazy.standardIcon(which);
            QVERIFY(!icon.isNull());
            for (int side : {16, 22, 32}) {
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    const QSize size(side, side);
                    QCOMPARE(icon.actualSize(size, mode), expected.actualSize(size, mode));
                    QCOMPARE(icon.pixmap(size, mode).toImage(),
                             expected.pixmap(size, mode).toImage());
                }
            }
        }
    }

    // The window icon's own reader gives what Qt's reader gives, pixel for pixel, whatever kind
    // of 8-bit PNG it meets; a 16-bit file or no PNG at all gives nothing.
    void readsPngAsQtDoes_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("readable");
        // An odd width brings out mistakes in row length. PNG rows are packed while QImage pads
        // its rows to four bytes, so a grey row has 37 bytes in the file and 40 in memory.
        QImage rgba(37, 21, QImage::Format_ARGB32);
        for (int y = 0; y < rgba.height(); ++y)
            for (int x = 0; x < rgba.width(); ++x)
                rgba.setPixel(x, y, qRgba(x * 7, y * 12, (x * y) & 255, (x * 31 + y * 5) & 255));
        QTest::newRow("rgba") << rgba << true;
        QTest::newRow("rgb") << rgba.convertToFormat(QImage::Format_RGB32) << true;
        QTest::newRow("grey") << rgba.convertToFormat(QImage::Format_Grayscale8) << true;
        QTest::newRow("palette") << rgba.convertToFormat(QImage::Format_Indexed8) << true;
        // Qt saves this format with 16 bits per channel, which the reader is expected to turn
        // down.
        QTest::newRow("16-bit") << rgba.convertToFormat(QImage::Format_RGBA64) << false;
    }

    void readsPngAsQtDoes()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QVERIFY(picture.save(path, "PNG"));
        const QImage ours = Icons::readPng(path);
        if (!readable) {
            QVERIFY(ours.isNull());
            return;
        }
        QCOMPARE(ours.format(), QImage::Format_ARGB32);
        // QImage equality takes the format into account, so Qt's result is first brought to the
        // ARGB32 that the reader returns.
        QCOMPARE(ours, QImage(path).convertToFormat(QImage::Format_ARGB32));
        QVERIFY(Icons::readPng(dir.filePath(QStringLiteral("none.png"))).isNull());
        QFile notPng(dir.filePath(QStringLiteral("text.png")));
        QVERIFY(notPng.open(QIODevice::WriteOnly) && notPng.write("not a picture") > 0);
        // Closing flushes the text to disk; until then the reader might find an empty file.
        notPng.close();
        QVERIFY(Icons::readPng(notPng.fileName()).isNull());
    }

    void refusesUnknownNames()
    {
        QVERIFY(!Icons::contains(QStringLiteral("no-such-icon")));
        QVERIFY(!Icons::contains(QString()));
        QVERIFY(Icons::icon(QStringLiteral("no-such-icon")).isNull());
        // A name is a key and not a path, so one with folders in it finds nothing, even though it
        // ends in the name of a known icon.
        QVERIFY(Icons::render(QStringLiteral("../icons/help"), QSize(32, 32)).isNull());
    }
};

// QPixmap and the widget styles need a full application object, so the guiless main would not do.
QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
