/*
 * Feeds filter strings to DialogFilters::toQtFilter and compares the results with the form Qt's
 * file dialogs take. The input alternates descriptions and pattern lists, split by '|', with ';'
 * between patterns. The output puts the patterns in brackets, separated by spaces, and joins
 * entries with ";;".
 */
#include "QtDialogService.h"

#include <QTest>

class TestDialogFilters : public QObject
{
    Q_OBJECT

private slots:
    void convertsFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one entry") << QStringLiteral("JPG - JPEG Bitmap|*.JPG")
                                   << QStringLiteral("JPG - JPEG Bitmap (*.JPG)");
        // A pattern list already in the description must not appear twice, while the (TIF;TIFF) of
        // the next row stays as part of the text.
        QTest::newRow("own pattern list replaced")
            << QStringLiteral("Lumisage face format (*.MFF)|*.MFF")
            << QStringLiteral("Lumisage face format (*.MFF)");
        QTest::newRow("several patterns and entries")
            << QStringLiteral("TIFF Bitmap (TIF;TIFF)|*.tif;*.tiff|CompuServe Bitmap (GIF)|*.gif")
            << QStringLiteral("TIFF Bitmap (TIF;TIFF) (*.tif *.tiff);;CompuServe Bitmap (GIF) "
                              "(*.gif)");
        QTest::newRow("empty patterns and double separators")
            << QStringLiteral("All graphics (*.tif;*.vda;;*.vst;*.pix;)|*.tif;*.vda;;*.vst;*.pix;")
            << QStringLiteral("All graphics (*.tif *.vda *.vst *.pix)");
        // An empty description is replaced by the patterns themselves.
        QTest::newRow("description without patterns")
            << QStringLiteral("|*.a;*.b") << QStringLiteral("*.a *.b (*.a *.b)");
        // This splits into the pairs "Nothing" with "" and "Text" with "*.txt"; only the second
        // has a pattern to offer.
        QTest::newRow("entry without patterns dropped")
            << QStringLiteral("Nothing||Text|*.txt") << QStringLiteral("Text (*.txt)");
        QTest::newRow("empty") << QString() << QString();
    }
    void convertsFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(DialogFilters::toQtFilter(filter), expected);
    }
};

QTEST_GUILESS_MAIN(TestDialogFilters)
#include "tst_dialogfilters.moc"
