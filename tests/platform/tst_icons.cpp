#include "Icons.h"

#include <QTest>

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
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

    void refusesUnknownNames()
    {
        QVERIFY(!Icons::contains(QStringLiteral("no-such-icon")));
        QVERIFY(!Icons::contains(QString()));
        QVERIFY(Icons::icon(QStringLiteral("no-such-icon")).isNull());
        QVERIFY(Icons::render(QStringLiteral("../icons/help"), QSize(32, 32)).isNull());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
