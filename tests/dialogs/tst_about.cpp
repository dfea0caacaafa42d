/*
 * Drives the about form through simulated keys, clicks and resizes, and checks what it shows, how
 * it closes and which web pages it asks for. Before each test or data row a fresh context is
 * built, holding the settings, the install directory and recorders for opened pages and message
 * dialogs. A test that needs a setting, a banner file or a failing browser prepares it in that
 * context first, then shows the form and acts on it. The form is a local of the test, so it is
 * destroyed before the context it was built from.
 */
#include "TFormAbout.h"
#include "TestContext.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QUrl kSupportPage(QStringLiteral("https://www.korvane.com/lumisage/support.html"));

// A 310 x 50 banner without an alpha channel: white around a dark bar.
QImage bannerPicture()
{
    // RGB32 carries no alpha, so any transparency found later in the loaded banner must come from
    // the form.
    QImage picture(310, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 10; y < 40; ++y) {
        for (int x = 20; x < 290; ++x) {
            picture.setPixel(x, y, qRgb(40, 30, 90));
        }
    }
    return picture;
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestContext> m_ctx;

    // Returns null when the window is not exposed in time, so each caller checks the pointer
    // before using it.
    std::unique_ptr<TFormAbout> showAbout()
    {
        auto form = std::make_unique<TFormAbout>(m_ctx->context());
        // Clears the result so that the value read after closing was set by the close itself.
        form->setResult(0);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return nullptr;
        return form;
    }

private slots:
    // Qt Test runs this before every data row too, so pages and dialogs recorded by one row cannot
    // leak into the next.
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        QVERIFY(m_ctx->isValid());
    }
    void cleanup() { m_ctx.reset(); }

    void keysAndButtonClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("keypad Enter") << "keypadEnter";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("Close button") << "button";
    }
    // All four ways must end alike: form hidden, result mrCancel even for Enter, and no page
    // opened. Return and keypad Enter are different key codes in Qt, hence a row for each.
    void keysAndButtonClose()
    {
        QFETCH(QString, how);
        auto form = showAbout();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("About"));
        QCOMPARE(form->BitBtn1->text(), QStringLiteral("Close"));
        if (how == QLatin1String("enter"))
            QTest::keyClick(form.get(), Qt::Key_Return);
        else if (how == QLatin1String("keypadEnter"))
            QTest::keyClick(form.get(), Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), mrCancel);
        QVERIFY(m_ctx->web.opened.isEmpty());
    }

    // The link shows the home page and opens the support page, the same page as the main
    // window's "Support e-mail".
    void linkOpensTheSupportPage()
    {
        auto form = showAbout();
        QVERIFY(form);
        QCOMPARE(form->Label1->text(), QStringLiteral("https://www.korvane.com/lumisage/"));
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QCOMPARE(m_ctx->web.opened, QList<QUrl>{kSupportPage});
        QVERIFY(m_ctx->dialogs.calls.isEmpty());
        QVERIFY(form->isVisible());

        // The static call needs no form. The recorder accumulates, so the same page is now
        // expected twice.
        TFormAbout::openSupportPage(m_ctx->context(), nullptr);
        QCOMPARE(m_ctx->web.opened, (QList<QUrl>{kSupportPage, kSupportPage}));
    }

    void rightClickDoesNotOpen()
    {
        auto form = showAbout();
        QVERIFY(form);
        QTest::mouseClick(form->Label1, Qt::RightButton);
        QVERIFY(m_ctx->web.opened.isEmpty());
    }

    void hostComesFromTheSettings_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("host");
        // An invalid QVariant means the key is never written, which differs from the next row,
        // where a blank value is stored; both must give the default host.
        QTest::newRow("not set") << QVariant() << "www.korvane.com";
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << "www.korvane.com";
        QTest::newRow("set") << QVariant(QStringLiteral("help.example.org")) << "help.example.org";
    }
    void hostComesFromTheSettings()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, host);
        if (setting.isValid())
            m_ctx->settings().setValue(QStringLiteral("SupportHost"), setting);
        auto form = showAbout();
        QVERIFY(form);
        QCOMPARE(form->Label1->text(), QStringLiteral("https://%1/lumisage/").arg(host));
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QCOMPARE(m_ctx->web.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://%1/lumisage/support.html").arg(host))});
    }

    // A failed open must give exactly one error dialog and leave the form open.
    void openFailureIsReported()
    {
        m_ctx->web.result = false;
        auto form = showAbout();
        QVERIFY(form);
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QCOMPARE(m_ctx->dialogs.calls.size(), 1);
        QCOMPARE(m_ctx->dialogs.calls.first().kind, DialogCall::Error);
        QCOMPARE(m_ctx->dialogs.calls.first().text, QStringLiteral("Error: File not found"));
        QCOMPARE(m_ctx->dialogs.calls.first().caption, QStringLiteral("Error Explore Web"));
        QVERIFY(form->isVisible());
    }

    void bannerFromTheInstallDirectory()
    {
        // Saved before the form is shown, since the banner is expected to be there as soon as it
        // appears.
        QVERIFY(bannerPicture().save(m_ctx->path(QStringLiteral("Banner.png"))));
        auto form = showAbout();
        QVERIFY(form);
        const QImage& banner = form->banner();
        QCOMPARE(banner.size(), QSize(310, 50));
        // The background (the bottom-left pixel's colour) is left out; the bar is drawn.
        QCOMPARE(qAlpha(banner.pixel(0, 49)), 0);
        QCOMPARE(qAlpha(banner.pixel(5, 5)), 0);
        QCOMPARE(banner.pixel(100, 20), qRgb(40, 30, 90));
        // Scaled into the panel inside its 8-pixel border, proportions kept.
        QCOMPARE(form->Image1->geometry(), QRect(8, 8, form->Panel1->width() - 16, 37));
        const QImage shown = form->grab().toImage();
        // The bar fills x 20 to 289 and y 10 to 39 of the banner, so the centre of the scaled
        // picture falls inside it and must show the bar's colour.
        const QPoint centre = form->Image1->geometry().center();
        QCOMPARE(shown.pixel(centre), qRgb(40, 30, 90));
    }

    void missingBannerLeavesThePanelEmpty()
    {
        auto form = showAbout();
        QVERIFY(form);
        QVERIFY(form->banner().isNull());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    // Unreadable content must end like a missing file: a null banner and a form that still opens.
    void damagedBannerIsIgnored()
    {
        QVERIFY(m_ctx->writeFile(QStringLiteral("Banner.png"), "not a picture"));
        auto form = showAbout();
        QVERIFY(form);
        QVERIFY(form->banner().isNull());
    }

    // Sizeable; the link and the Close button keep their distances to every edge.
    void anchoredWhenResized_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("label");
        QTest::addColumn<QRect>("button");
        QTest::newRow("as designed")
            << QSize(377, 252) << QRect(48, 71, 292, 26) << QRect(131, 196, 118, 35);
        // The form grows by 100 x 50, and so do both controls: the label from 292 x 26 to 392 x
        // 76, the button from 118 x 35 to 218 x 85. Their top-left corners stay put.
        QTest::newRow("larger") << QSize(477, 302) << QRect(48, 71, 392, 76)
                                << QRect(131, 196, 218, 85);
        // The expected rectangles equal the designed ones because the form does not shrink below
        // 377 x 252.
        QTest::newRow("smaller is refused")
            << QSize(200, 100) << QRect(48, 71, 292, 26) << QRect(131, 196, 118, 35);
    }
    void anchoredWhenResized()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, label);
        QFETCH(QRect, button);
        auto form = showAbout();
        QVERIFY(form);
        form->resize(size);
        QCOMPARE(form->Label1->geometry(), label);
        QCOMPARE(form->BitBtn1->geometry(), button);
        // The panel follows the form's width only; its height stays 53 even in the larger row.
        QCOMPARE(form->Panel1->geometry(), QRect(0, 0, form->width(), 53));
    }
};

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
