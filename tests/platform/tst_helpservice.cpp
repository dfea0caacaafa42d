/*
 * Drives the help service the way the program does, by topic name, by context number and through
 * the contents page, and looks at the window that results. A small help folder is written once and
 * then shared by most tests, while each test makes its own service or window, so no history
 * carries over. The later tests turn from what is shown to where: which window owns the help
 * window, and how it is placed beside the one that asked. Requests that lead to no page must still
 * bring up a window with a message.
 */
#include "HelpWindow.h"
#include "HtmlHelpService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {

// Has to return void, because a failing QVERIFY leaves the function with a plain return. The file
// is closed when it goes out of scope, so its text is on disk before a service reads it.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Drops the folder, which differs on each run, so that tests can compare plain file names.
QString pageName(const HelpWindow* window)
{
    return QFileInfo(window->currentPage().toLocalFile()).fileName();
}

} // namespace

// The install folder lives as long as the test object and is filled only in initTestCase(). The
// tests just read it, so they do not depend on each other's order.
class TestHelpService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install;

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.isValid());
        QDir(m_install.path()).mkpath(QStringLiteral("Help"));
        const QString help = QDir(m_install.path()).filePath(QStringLiteral("Help"));
        // Three links, of which the contents list must take the two local ones and leave out the
        // web address. The second has a nested tag and an entity, so that its entry has to come
        // out as plain text, "Make-up & colours".
        write(help + QStringLiteral("/index.html"),
              "<html><body><h1>Contents</h1>"
              "<a href=\"SHM_contents0008.html\">Hairstyles</a>"
              "<a href=\"SHM_contents0011.html\"><b>Make-up</b> &amp; colours</a>"
              "<a href=\"https://example.org/\">Web</a></body></html>");
        write(help + QStringLiteral("/SHM_contents0008.html"), "<p>Hairstyles page</p>");
        write(help + QStringLiteral("/SHM_contents0011.html"), "<p>Make-up page</p>");
        write(help + QStringLiteral("/SHM_contents0006.html"), "<p>Face expert page</p>");
        // Besides two good entries the file holds a full-line comment, a trailing comment, a line
        // without a number and a page outside the help folder. The reader must get past each of
        // them and still find 9 and 14.
        write(
            help + QStringLiteral("/contexts.txt"),
            "# context number, page\n9 SHM_contents0006.html\n14 SHM_contents0011.html  # gallery\n"
            "bad line\n15 ../outside.html\n");
    }

    void opensTopicsByIdentifier()
    {
        HtmlHelpService service(m_install.path());
        // No window exists until something is asked for.
        QVERIFY(!service.window());
        service.showTopic(QStringLiteral("SHM_contents0008"));
        QVERIFY(service.window());
        QVERIFY(service.window()->isVisible());
        QCOMPARE(pageName(service.window()), QStringLiteral("SHM_contents0008.html"));
        QVERIFY(
            service.window()->browser()->toPlainText().contains(QStringLiteral("Hairstyles page")));
    }

    void opensTopicsByContextNumber_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("page");
        QTest::newRow("9") << 9 << QStringLiteral("SHM_contents0006.html");
        QTest::newRow("14 with a comment") << 14 << QStringLiteral("SHM_contents0011.html");
        QTest::newRow("unmapped") << 4 << QString();
        // The number is listed in contexts.txt, but its page lies above the help folder, so it
        // must be answered like a number that is not listed.
        QTest::newRow("page outside the folder refused") << 15 << QString();
    }
    void opensTopicsByContextNumber()
    {
        QFETCH(int, context);
        QFETCH(QString, page);
        HtmlHelpService service(m_install.path());
        QCOMPARE(service.pageForContext(context), page);
        service.showContext(context);
        QVERIFY(service.window()->isVisible());
        if (page.isEmpty()) {
            // Without a page the window still opens, and its text names the number that was asked
            // for.
            QVERIFY(service.window()->currentPage().isEmpty());
            QVERIFY(service.window()->browser()->toPlainText().contains(QString::number(context)));
        } else {
            QCOMPARE(pageName(service.window()), page);
        }
    }

    void opensContentsWithItsList()
    {
        HtmlHelpService service(m_install.path());
        service.showContents();
        HelpWindow* window = service.window();
        QCOMPARE(pageName(window), QStringLiteral("index.html"));
        QListWidget* list = window->contentsList();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Hairstyles"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Make-up & colours"));
        // An item view takes its mouse events on the viewport, and visualItemRect() gives viewport
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        QCOMPARE(pageName(window), QStringLiteral("SHM_contents0011.html"));
    }

    // The contents list marks the page on view however it was reached.
    void contentsListFollowsThePage()
    {
        HtmlHelpService service(m_install.path());
        service.showTopic(QStringLiteral("SHM_contents0008"));
        HelpWindow* window = service.window();
        QListWidget* list = window->contentsList();
        QCOMPARE(list->currentItem(), list->item(0));
        service.showContext(14);
        QCOMPARE(list->currentItem(), list->item(1));
        window->browser()->backward();
        QCOMPARE(list->currentItem(), list->item(0));
        service.showContents(); // the contents page itself is no entry of the list
        QCOMPARE(list->currentItem(), nullptr);
        // The current item and the selection are separate in an item view, so an empty current
        // item alone would not prove that nothing is marked.
        QVERIFY(list->selectedItems().isEmpty());
    }

    // With the program's own help, every entry of the list shows whole.
    void contentsEntriesShowWhole()
    {
        // The fixtures macro must be a string literal, as it is joined to the rest of the path at
        // compile time.
        HelpWindow window(QStringLiteral(LUMISAGE_FIXTURES "/../../data/Help"));
        window.showContents();
        // The item rectangles depend on the final layout, so they are measured only once the
        // window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QListWidget* list = window.contentsList();
        QVERIFY(list->count() >= 5);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const QRect shown = list->visualItemRect(item);
            // Wraps the text at the width the entry really has, with 1000 as ample height. A text
            // that needs two lines then asks for the height of two, and an entry cut to one line
            // fails.
            const QRect needed = list->fontMetrics().boundingRect(QRect(0, 0, shown.width(), 1000),
                                                                  Qt::TextWordWrap, item->text());
            QVERIFY2(shown.width() >= needed.width() && shown.height() >= needed.height() &&
                         shown.right() <= list->viewport()->width(),
                     qPrintable(item->text()));
        }
    }

    void reusesOneWindowWithHistory()
    {
        HtmlHelpService service(m_install.path());
        service.showContents();
        HelpWindow* window = service.window();
        service.showTopic(QStringLiteral("SHM_contents0008"));
        service.showContext(9);
        QCOMPARE(service.window(), window);
        QCOMPARE(pageName(window), QStringLiteral("SHM_contents0006.html"));
        // The history now holds the contents, topic 0008 and the page of context 9, so one step
        // back is 0008 and one step forward the last page again.
        window->browser()->backward();
        QCOMPARE(pageName(window), QStringLiteral("SHM_contents0008.html"));
        window->browser()->forward();
        QCOMPARE(pageName(window), QStringLiteral("SHM_contents0006.html"));
        // Closed by the user, it comes back on the next request.
        window->close();
        service.showContents();
        // Closing must only hide the window: it is the same object as before, and the test goes on
        // using its pointer.
        QCOMPARE(service.window(), window);
        QVERIFY(window->isVisible());
    }

    void reportsMissingTopics_data()
    {
        // An unknown name, a path leading out of the folder and an empty name must all end the
        // same way, in a visible window with a message and no current page.
        QTest::addColumn<QString>("topic");
        QTest::newRow("unknown") << QStringLiteral("SHM_contents0099");
        QTest::newRow("path") << QStringLiteral("../../etc/passwd");
        QTest::newRow("empty") << QString();
    }
    void reportsMissingTopics()
    {
        QFETCH(QString, topic);
        HtmlHelpService service(m_install.path());
        service.showTopic(topic);
        QVERIFY(service.window()->isVisible());
        QVERIFY(service.window()->currentPage().isEmpty());
        QVERIFY(!service.window()->browser()->toPlainText().isEmpty());
    }

    void takesInputWhileAModalDialogRuns()
    {
        QWidget main;
        main.show();
        HtmlHelpService service(m_install.path(), &main);
        service.showContents();
        QCOMPARE(service.window()->parentWidget(), &main);

        // F1 in a modal expert: the help window must not be blocked by that expert.
        QDialog expert(&main);
        // An application-modal dialog blocks the other windows except its own children, so help
        // has to become a child of the dialog to take input.
        expert.setWindowModality(Qt::ApplicationModal);
        expert.show();
        QCOMPARE(QApplication::activeModalWidget(), &expert);
        service.showContext(9);
        QCOMPARE(service.window()->parentWidget(), &expert);
        // Qt hides a widget when its parent changes, so the service has to show it again after the
        // move.
        QVERIFY(service.window()->isVisible());
        // With a parent, a widget without the window flag would be drawn inside that parent, so
        // the flag has to survive the move.
        QVERIFY(service.window()->isWindow());
        QCOMPARE(pageName(service.window()), QStringLiteral("SHM_contents0006.html"));

        // Once the dialog is gone, help belongs to the main window again.
        expert.hide();
        service.showContents();
        // Qt deletes children with their parent, so help left with the dialog would not outlive
        // it.
        QCOMPARE(service.window()->parentWidget(), &main);
        QVERIFY(service.window()->isVisible());
    }

    void opensBesideTheWindowThatAsked_data()
    {
        QTest::addColumn<QString>("asker"); // a modal expert, a tool window or the main window
        QTest::addColumn<int>("left");      // where the main window lies
        // The numbers are offsets from the screen's left edge for a main window 300 wide. At 370
        // it ends at 669 and the tool window takes 679 to 778, leaving 370 pixels free on the
        // left; at 310 only 310 are left. In the last row the tool window takes 190 to 289, so the
        // left offers 190.
        QTest::newRow("modal expert on the left") << "modal" << 10;
        QTest::newRow("modal expert on the right") << "modal" << 490;
        QTest::newRow("main window") << "main" << 10;
        // A tool window at the main window's right, with room on the main window's left only.
        QTest::newRow("tool window beside the main window") << "tool" << 370;
        // The same with less room beside both than the help usually takes.
        QTest::newRow("tool window beside the main window, little room") << "tool" << 310;
        // A tool window at the main window's left, with no room for the help beside both.
        QTest::newRow("tool window, no room beside both") << "toolLeft" << 300;
    }
    void opensBesideTheWindowThatAsked()
    {
        // Help opens on the screen, its title bar within reach, beside the window that asked
        // for it rather than over it or over the window that one belongs to.
        QFETCH(QString, asker);
        QFETCH(int, left);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget main;
        main.setGeometry(screen.left() + left, screen.top() + 40, 300, 260);
        HtmlHelpService service(m_install.path());
        QDialog expert;
        // The tool window belongs to the main window, which is why help must keep clear of both.
        QWidget kit(&main, Qt::Tool);
        QWidget* asking = &main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        if (asker == QLatin1String("modal")) {
            // The flags are passed along because setParent() with a parent alone would clear them
            // and turn the dialog into a part of the main window.
            expert.setParent(&main, expert.windowFlags());
            expert.setGeometry(main.geometry());
            expert.setWindowModality(Qt::ApplicationModal);
            expert.show();
            asking = &expert;
        } else if (asker.startsWith(QLatin1String("tool"))) {
            if (asker == QLatin1String("tool"))
                kit.setGeometry(main.geometry().right() + 10, main.y(), 100, 200);
            else
                kit.setGeometry(main.x() - 110, main.y(), 100, 200);
            // The layout assumes a wide enough screen; on a smaller one the test stops here,
            // before judging the placement.
            QVERIFY(screen.contains(kit.geometry()));
            kit.show();
            QVERIFY(QTest::qWaitForWindowExposed(&kit));
            asking = &kit;
        }
        // showContext() is not told who asks, so the asking window must really be active before
        // the call.
        asking->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(asking));
        service.showContext(9);
        HelpWindow* help = service.window();
        QVERIFY(help->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(help));
        // The frame includes the title bar, which geometry() leaves out, and its size is
        // dependable only after the window has been exposed.
        const QRect placed = help->frameGeometry();
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("help at %1, %2 (%3 x %4)")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        QVERIFY(!placed.intersects(asking->frameGeometry()));
        if (asker == QLatin1String("toolLeft"))
            // The main window's menus and first tool buttons stay in sight at least.
            QVERIFY(!placed.intersects(QRect(main.frameGeometry().topLeft(), QSize(100, 60))));
        else
            QVERIFY(!placed.intersects(main.frameGeometry()));
        // However little room there is, help may not shrink below 300 pixels either way; the row
        // at 310 leaves just enough for that.
        QVERIFY(placed.width() >= 300 && placed.height() >= 300);
        // Narrowed to fit beside, it keeps most of its width for the page.
        QVERIFY(help->browser()->width() > help->contentsList()->width());
    }

    void worksWithoutHelpFolder()
    {
        // An install folder with no Help folder in it: no contents page, no list and no context
        // numbers, yet both requests must still be answered.
        QTemporaryDir empty;
        HtmlHelpService service(empty.path());
        service.showContents();
        service.showContext(1);
        QVERIFY(service.window()->currentPage().isEmpty());
        QCOMPARE(service.window()->contentsList()->count(), 0);
    }
};

// The tests open real widgets, so they need the full application object that this main function
// creates.
QTEST_MAIN(TestHelpService)
#include "tst_helpservice.moc"
