/*
 * Drives the face-opening dialog through its list, buttons and keys and checks what it lists,
 * previews, returns and asks. Each test gets its own TestContext, whose Faces folder holds three
 * one-colour model faces, a user face and two files the list must leave out. The form is built but
 * not shown, because showing it is what reads the folder, so a test prepares its files first and
 * then calls show(). Answers and file names for the dialogs are queued in m_ctx->dialogs before
 * the action that asks, and the recorded calls are read afterwards.
 */
#include "FaceFile.h"
#include "FileListBox.h"
#include "PictureView.h"
#include "TFormOpenFace.h"

#include "TestContext.h"
#include <QApplication>

#include <QBuffer>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// Encodes a one-colour picture in memory. PNG is lossless, so a decoded preview can be compared
// with the colour exactly.
QByteArray pngOf(QColor colour, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Every pixel of the picture has this colour.
bool allPixels(const QImage& picture, QColor colour)
{
    // A null picture has no pixels, so the loops would find no mismatch and report success; a
    // missing preview has to fail instead.
    if (picture.isNull())
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // rgb() gives both colours as opaque 8-bit values, so alpha plays no part in the
            // comparison.
            if (picture.pixelColor(x, y).rgb() != colour.rgb())
                return false;
        }
    }
    return true;
}

} // namespace

// QTest runs only the private slots, so the helpers above them are not taken for tests. init() and
// cleanup() run around every test and around every row of a _data function.
class TestOpenFace : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestContext> m_ctx;
    // Built from m_ctx, and declared after it so that it is also destroyed before it.
    std::unique_ptr<TFormOpenFace> m_form;

    // Full path of a name in Faces, the form in which fileName() and FaceFileName report a face.
    QString face(const QString& name) const { return m_ctx->path(QStringLiteral("Faces/") + name); }

    // A model face (enciphered) holding a plain picture of one colour.
    void writeModelFace(const QString& name, QColor colour, QSize size = QSize(20, 30))
    {
        // A failing QVERIFY in a helper leaves only the helper: the test is marked failed, but its
        // caller carries on. The same holds for the other helpers here.
        QVERIFY(WriteEnciphered(pngOf(colour, size), nullptr, face(name)));
    }
    void writeUserFace(const QString& path, QColor colour)
    {
        const QByteArray png = pngOf(colour, QSize(12, 16));
        QVERIFY(WriteFaceFile(&png, path));
    }

    // Chooses a face by its name exactly as listed, so "ROSA.EFF" must be given in capitals.
    void select(const QString& name)
    {
        const QList<QListWidgetItem*> found =
            m_form->FileListBox1->findItems(name, Qt::MatchExactly);
        // Returns before first() is called on an empty result, which would not be allowed.
        QCOMPARE(found.size(), 1);
        // As a click does: the current item becomes the only selected one.
        m_form->FileListBox1->setCurrentItem(found.first());
        QCOMPARE(m_form->FileListBox1->fileName(), face(name));
    }

    void show()
    {
        // Clears the result of an earlier run, so an old mrOk or mrCancel cannot satisfy a later
        // check. A result of 0 then means the dialog has not ended.
        m_form->setResult(0);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

private slots:
    void init()
    {
        m_ctx = std::make_unique<TestContext>();
        QVERIFY(m_ctx->isValid());
        QVERIFY(m_ctx->makeDir(QStringLiteral("Faces")));
        writeModelFace(QStringLiteral("Vessa.eff"), Qt::red);
        // The only face that is 40 x 20 and not 20 x 30, so the preview's size tells it apart as
        // well as its colour.
        writeModelFace(QStringLiteral("anna.eff"), Qt::green, QSize(40, 20));
        writeModelFace(QStringLiteral("ROSA.EFF"), Qt::blue);
        writeUserFace(face(QStringLiteral("Mine.mff")), Qt::yellow);
        // This file and the next must not be listed: one has another extension, the other ends in
        // .eff but its name starts with a dot.
        QVERIFY(m_ctx->writeFile(QStringLiteral("Faces/notes.txt"), "x"));
        QVERIFY(m_ctx->writeFile(QStringLiteral("Faces/.hidden.eff"), "x"));
        m_form = std::make_unique<TFormOpenFace>(m_ctx->context());
    }
    void cleanup()
    {
        // The form goes first, since it was built on the context that the next line destroys.
        m_form.reset();
        m_ctx.reset();
    }

    void listsTheModelFacesOnActivation()
    {
        QCOMPARE(m_form->FileListBox1->count(), 0);
        show();
        QCOMPARE(m_form->FileListBox1->directory(), m_ctx->path(QStringLiteral("Faces/")));
        // Sorted without regard to case; a case-sensitive order would put "anna.eff" last, after
        // "ROSA.EFF" and "Vessa.eff". Mine.mff is absent because only model faces are listed.
        QCOMPARE(m_form->FileListBox1->fileNames(),
                 (QStringList{"anna.eff", "ROSA.EFF", "Vessa.eff"}));
        QVERIFY(m_form->FileListBox1->selectedItems().isEmpty());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Open face file"));
    }

    // As the keyboard user meets the dialog: nothing looks chosen before anything is, the down
    // arrow chooses the first face, and Enter presses the button that has the focus.
    void keyboardAfterActivation()
    {
        show();
        m_form->activateWindow();
        // Without an active window focusWidget() may be null, and the key clicks below need a
        // widget to go to.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCOMPARE(QApplication::focusWidget(), m_form->FileListBox1);
        QCOMPARE(m_form->FileListBox1->currentRow(), -1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(m_form->FileListBox1->fileName(), face(QStringLiteral("anna.eff")));

        // Tab on to Cancel, then Enter: the dialog is cancelled, not opened.
        while (QApplication::focusWidget() != m_form->bCancel) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Coming back to the list means Tab has gone full circle without reaching Cancel;
            // failing here keeps the loop from running for ever.
            QVERIFY(QApplication::focusWidget() != m_form->FileListBox1);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_form->result(), mrCancel);
        QVERIFY(m_form->FaceFileName.isEmpty());

        // From the list, Enter opens the chosen face (Open is the default button).
        show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Showing the form again cleared the selection, so Down starts from the top and picks
        // anna.eff once more.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_form->result(), mrOk);
        QCOMPARE(m_form->FaceFileName, face(QStringLiteral("anna.eff")));
    }

    void eachActivationRereadsTheFolder()
    {
        show();
        select(QStringLiteral("Vessa.eff"));
        m_form->hide();
        // Changed while the form is hidden, so only the next show() can bring the new and the
        // removed face into the list.
        writeModelFace(QStringLiteral("Bella.eff"), Qt::white);
        QVERIFY(QFile::remove(face(QStringLiteral("anna.eff"))));
        show();
        QCOMPARE(m_form->FileListBox1->fileNames(),
                 (QStringList{"Bella.eff", "ROSA.EFF", "Vessa.eff"}));
        QVERIFY(m_form->FileListBox1->selectedItems().isEmpty());
        QCOMPARE(m_form->FileListBox1->fileName(), QString());
    }

    void selectingPreviewsTheFace()
    {
        show();
        select(QStringLiteral("anna.eff"));
        // picture() keeps the face's own size; fitting changes only the zoom. Here 108 / 40 = 2.7
        // and 131 / 20 = 6.55, so the width sets the limit and the face is still enlarged.
        QCOMPARE(m_form->ImageEn1->picture().size(), QSize(40, 20));
        QVERIFY(allPixels(m_form->ImageEn1->picture(), Qt::green));
        // Fitted into the 108 x 131 view.
        QVERIFY(m_form->ImageEn1->zoom() > 100);
        select(QStringLiteral("ROSA.EFF"));
        QVERIFY(allPixels(m_form->ImageEn1->picture(), Qt::blue));
    }

    void arrowKeysPreviewToo()
    {
        show();
        select(QStringLiteral("anna.eff"));
        // Goes through the list's own key handling, where select() sets the current item directly.
        // Down moves from the first row, anna.eff, to the second, ROSA.EFF.
        QTest::keyClick(m_form->FileListBox1, Qt::Key_Down);
        QCOMPARE(m_form->FileListBox1->fileName(), face(QStringLiteral("ROSA.EFF")));
        QVERIFY(allPixels(m_form->ImageEn1->picture(), Qt::blue));
    }

    // After reopening nothing is selected, the preview still shows the last face and Open asks
    // for a selection.
    void previewKeptAfterReopening()
    {
        show();
        select(QStringLiteral("Vessa.eff"));
        m_form->hide();
        show();
        QVERIFY(m_form->FileListBox1->selectedItems().isEmpty());
        QVERIFY(allPixels(m_form->ImageEn1->picture(), Qt::red));
        // The preview alone must not count as a choice: Open goes by the selection, so the form
        // stays visible with the result 0 set by show().
        m_form->bOpenClick();
        QCOMPARE(m_ctx->dialogs.texts(), QStringList{"There is not a selected face!"});
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->result(), 0);
        QCOMPARE(m_form->FaceFileName, QString());
    }

    // A face the reader rejects, or whose picture cannot be decoded, keeps the old preview and
    // may still be opened; the main window reports what it cannot load.
    void unreadableFaceKeepsPreview_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("shorter than a region record") << QByteArray(100, 'x');
        // Exactly one record long, so no bytes are left for a picture. The next row leaves 500
        // bytes that do not decode.
        QTest::newRow("no picture after the record") << QByteArray(kRegionRecordSize, '\0');
        QTest::newRow("damaged picture") << QByteArray(kRegionRecordSize + 500, '\x5a');
    }
    void unreadableFaceKeepsPreview()
    {
        QFETCH(QByteArray, content);
        // Written before show(), because the list is read at that moment.
        QVERIFY(m_ctx->writeFile(QStringLiteral("Faces/broken.eff"), content));
        show();
        // Puts a known red picture in the preview first; without it, keeping the old preview could
        // not be told from showing nothing.
        select(QStringLiteral("Vessa.eff"));
        select(QStringLiteral("broken.eff"));
        QVERIFY(allPixels(m_form->ImageEn1->picture(), Qt::red));
        // Selecting an unreadable face is silent; no message is recorded.
        QVERIFY(m_ctx->dialogs.calls.isEmpty());
        m_form->bOpenClick();
        QCOMPARE(m_form->result(), mrOk);
        QCOMPARE(m_form->FaceFileName, face(QStringLiteral("broken.eff")));
    }

    void deleteRefusesModelFaces_data()
    {
        QTest::addColumn<QString>("name");
        // The two rows differ in the case of the extension, which must not let a model face be
        // deleted.
        QTest::newRow("lower case") << "Vessa.eff";
        QTest::newRow("capitals") << "ROSA.EFF";
    }
    void deleteRefusesModelFaces()
    {
        QFETCH(QString, name);
        show();
        select(name);
        const QStringList before = m_form->FileListBox1->fileNames();
        QTest::keyClick(m_form->FileListBox1, Qt::Key_Delete);
        QCOMPARE(m_ctx->dialogs.texts(),
                 QStringList{"The removing of the model file is forbidden"});
        QCOMPARE(m_ctx->dialogs.calls.first().kind, DialogCall::Information);
        QVERIFY(QFile::exists(face(name)));
        // The refusal leaves both the list and the selection as they were.
        QCOMPARE(m_form->FileListBox1->fileNames(), before);
        QCOMPARE(m_form->FileListBox1->fileName(), face(name));
    }

    // With nothing selected the question is still asked; Yes deletes nothing, reads the list
    // again and clears the preview; No does nothing.
    void deleteWithNothingSelected_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(DialogService::Yes);
        QTest::newRow("no") << int(DialogService::No);
    }
    void deleteWithNothingSelected()
    {
        QFETCH(int, answer);
        const bool yes = answer == DialogService::Yes;
        show();
        // Selecting, hiding and showing again leaves nothing selected but Vessa's red picture in
        // the preview, so clearing it can be seen.
        select(QStringLiteral("Vessa.eff"));
        m_form->hide();
        show();
        // Added after the list was read, so it appears only if Delete makes the dialog read the
        // folder again. That is how Yes is told from No.
        writeModelFace(QStringLiteral("Zoe.eff"), Qt::white);
        // Must be queued before the key click, which asks the question at once.
        m_ctx->dialogs.answers << DialogService::Answer(answer);
        QTest::keyClick(m_form->FileListBox1, Qt::Key_Delete);

        QCOMPARE(m_ctx->dialogs.calls.size(), 1);
        QCOMPARE(m_ctx->dialogs.calls.first().kind, DialogCall::WarningYesNo);
        QCOMPARE(m_ctx->dialogs.calls.first().text,
                 QStringLiteral("Are you sure you want to delete the selected file?"));
        for (const char* name : {"Vessa.eff", "anna.eff", "ROSA.EFF", "Mine.mff", "notes.txt"}) {
            QVERIFY(QFile::exists(face(QString::fromLatin1(name))));
        }
        QCOMPARE(m_form->FileListBox1->fileNames().contains(QStringLiteral("Zoe.eff")), yes);
        // Holds for both answers: a cleared preview is not null but a picture of the same 20 x 30
        // size, filled with the background colour.
        QCOMPARE(m_form->ImageEn1->picture().size(), QSize(20, 30));
        if (yes)
            QVERIFY(allPixels(m_form->ImageEn1->picture(), m_form->ImageEn1->background()));
        else
            QVERIFY(allPixels(m_form->ImageEn1->picture(), Qt::red));
    }

    void otherKeysDoNotDelete()
    {
        show();
        select(QStringLiteral("Vessa.eff"));
        // Only a plain Delete asks; with Shift, or with Backspace, no dialog appears at all.
        QTest::keyClick(m_form->FileListBox1, Qt::Key_Delete, Qt::ShiftModifier);
        QTest::keyClick(m_form->FileListBox1, Qt::Key_Backspace);
        QVERIFY(m_ctx->dialogs.calls.isEmpty());
    }

    void openEndsWithTheSelectedFace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Open button") << "button";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("double click") << "doubleClick";
    }
    void openEndsWithTheSelectedFace()
    {
        QFETCH(QString, how);
        show();
        select(QStringLiteral("ROSA.EFF"));
        if (how == QLatin1String("button")) {
            QTest::mouseClick(m_form->bOpen, Qt::LeftButton);
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(m_form->FileListBox1, Qt::Key_Return);
        } else {
            QListWidget* list = m_form->FileListBox1;
            // visualItemRect() is in viewport coordinates, so the clicks below go to the viewport
            // and not to the list itself.
            const QRect cell = list->visualItemRect(list->currentItem());
            // A double click arrives after the press and release of its first click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), mrOk);
        QCOMPARE(m_form->FaceFileName, face(QStringLiteral("ROSA.EFF")));
        QVERIFY(m_ctx->dialogs.calls.isEmpty());
    }

    void cancelEndsWithCancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelEndsWithCancel()
    {
        QFETCH(bool, escape);
        show();
        select(QStringLiteral("ROSA.EFF"));
        if (escape)
            QTest::keyClick(m_form->FileListBox1, Qt::Key_Escape);
        else
            QTest::mouseClick(m_form->bCancel, Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), mrCancel);
    }

    void browse_data()
    {
        QTest::addColumn<QString>("chosen"); // relative to the scratch folder; "" cancels
        QTest::addColumn<int>("result");     // 0: the dialog stays open
        QTest::addColumn<QString>("message");
        QTest::newRow("a face") << "face.mff" << mrOk << "";
        QTest::newRow("a face named in capitals") << "FACE2.MFF" << mrOk << "";
        // Accepted although the filter checked below names only *.MFF.
        QTest::newRow("a model face") << "model.eff" << mrOk << "";
        // Cancelling the file dialog ends this dialog too with mrCancel, whereas the three
        // rejected files below leave it open with an error.
        QTest::newRow("cancelled") << "" << mrCancel << "";
        QTest::newRow("too short") << "short.mff" << 0 << "too short";
        // photo.jpg holds a complete PNG picture and is refused all the same.
        QTest::newRow("not a face file") << "photo.jpg" << 0 << "is not a face file";
        // gone.mff is never written, so opening it has to fail.
        QTest::newRow("missing") << "gone.mff" << 0 << "Cannot open the face file";
    }
    void browse()
    {
        QFETCH(QString, chosen);
        QFETCH(int, result);
        QFETCH(QString, message);
        const QString scratch = m_ctx->scratchDir() + QLatin1Char('/');
        writeUserFace(scratch + QStringLiteral("face.mff"), Qt::cyan);
        writeUserFace(scratch + QStringLiteral("FACE2.MFF"), Qt::cyan);
        QVERIFY(WriteEnciphered(pngOf(Qt::black, QSize(5, 5)), nullptr,
                                scratch + QStringLiteral("model.eff")));
        {
            // The enclosing block destroys both QFile objects, which flushes and closes them
            // before the dialog reads the files.
            QFile shortFile(scratch + QStringLiteral("short.mff"));
            QVERIFY(shortFile.open(QIODevice::WriteOnly));
            shortFile.write("tiny");
            QFile photo(scratch + QStringLiteral("photo.jpg"));
            QVERIFY(photo.open(QIODevice::WriteOnly));
            photo.write(pngOf(Qt::red, QSize(4, 4)));
        }
        show();
        // A marker that shows whether FaceFileName was touched: it must survive a cancelled or
        // rejected choice and be replaced only with mrOk.
        m_form->FaceFileName = QStringLiteral("before");
        // An empty name stands for a cancelled file dialog and is queued without the folder, since
        // the folder alone would not be empty.
        m_ctx->dialogs.fileNames << (chosen.isEmpty() ? QString() : scratch + chosen);
        QTest::mouseClick(m_form->bBrowse, Qt::LeftButton);

        const DialogCall& open = m_ctx->dialogs.calls.first();
        QCOMPARE(open.kind, DialogCall::OpenFile);
        QCOMPARE(open.filter, QStringLiteral("Lumisage face format (*.MFF)|*.MFF"));
        QCOMPARE(open.initialDir, m_ctx->path(QStringLiteral("Faces/")));
        QCOMPARE(m_form->result(), result);
        // The form is visible exactly when the result is 0. For short.mff that is 0 and visible,
        // for face.mff mrOk and hidden.
        QCOMPARE(m_form->isVisible(), result == 0);
        if (result == mrOk)
            QCOMPARE(m_form->FaceFileName, scratch + chosen);
        else
            QCOMPARE(m_form->FaceFileName, QStringLiteral("before"));
        if (message.isEmpty()) {
            QCOMPARE(m_ctx->dialogs.calls.size(), 1);
        } else {
            // The file dialog comes first and the error second; only part of the error text is
            // compared.
            QCOMPARE(m_ctx->dialogs.calls.size(), 2);
            QCOMPARE(m_ctx->dialogs.calls.last().kind, DialogCall::Error);
            QVERIFY2(m_ctx->dialogs.calls.last().text.contains(message),
                     qPrintable(m_ctx->dialogs.calls.last().text));
        }
    }

    void missingFacesFolderGivesAnEmptyList()
    {
        // Removed after init() built the form but before it is shown, so it is the reading on
        // show() that meets the missing folder. The only text recorded comes from Open, not from
        // the reading.
        QVERIFY(QDir(m_ctx->path(QStringLiteral("Faces"))).removeRecursively());
        show();
        QCOMPARE(m_form->FileListBox1->count(), 0);
        m_form->bOpenClick();
        QCOMPARE(m_ctx->dialogs.texts(), QStringList{"There is not a selected face!"});
    }
};

// Supplies main() with the QApplication that widgets need. The .moc is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOpenFace)
#include "tst_openface.moc"
