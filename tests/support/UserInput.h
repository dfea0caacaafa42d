#pragma once

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QTest>

// Small helpers of the tests that drive whole windows as the user does.

// The bytes of a file, or nothing when it cannot be read.
inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture as the bytes of a PNG file.
inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Shows a window and waits until it is the active one, so that keys and shortcuts reach it.
inline void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// A key pressed as the user presses it: on the widget that has the keyboard focus (the active
// window when none has).
inline void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        focus = QApplication::activeWindow();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// Shows the dialog modally for a moment, as a real dialog blocks the windows behind it while
// it is up, and hides it again.
inline void blockBriefly(QDialog& dialog)
{
    dialog.setModal(true);
    dialog.show();
    QCoreApplication::processEvents();
    dialog.hide();
}
