// lumisage-widgets-demo [--screenshot FILE]
// Shows the picture view with an overlay, an inverted line and a selection outline, the
// catalogue and gallery thumbnail views, the colour box, the tool icons and the cursors.
// With --screenshot it saves the window as it appears on the screen and quits.

#include "CursorTable.h"
#include "Cursors.h"
#include "HsvColorBox.h"
#include "Icons.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "ThumbnailView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// Shared by both thumbnail views for the selection and for the frames their draw hooks paint.
const QColor kMark(219, 175, 0);

// Draws the face at 228 by 314, the size demoHair also uses, so the two line up when laid over
// each other without scaling.
QImage demoFace()
{
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(QColor(235, 240, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(238, 196, 160));
    p.drawRect(94, 230, 40, 84);
    p.drawEllipse(QRect(44, 60, 140, 190));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(70, 130, 32, 16));
    p.drawEllipse(QRect(126, 130, 32, 16));
    p.setBrush(QColor(70, 110, 150));
    p.drawEllipse(QRect(80, 131, 13, 14));
    p.drawEllipse(QRect(136, 131, 13, 14));
    p.setBrush(QColor(190, 90, 90));
    p.drawEllipse(QRect(92, 196, 44, 16));
    return image;
}

// Draws one flat hair shape on pure white. Both users of the picture remove exactly that white,
// the overlay by its transparent colour and writePictures by a mask.
QImage demoHair(QColor colour)
{
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Smoothed edges would mix hair and white into in-between colours that no longer match the
    // white key and would stay visible as a pale rim.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath hair;
    hair.moveTo(30, 250);
    hair.cubicTo(10, 60, 60, 30, 114, 30);
    hair.cubicTo(168, 30, 218, 60, 198, 250);
    hair.cubicTo(190, 170, 180, 110, 150, 95);
    hair.cubicTo(120, 120, 90, 110, 70, 100);
    // The last curve returns to the starting point (30, 250), which closes the shape around the
    // opening for the face.
    hair.cubicTo(50, 130, 40, 180, 30, 250);
    p.drawPath(hair);
    return image;
}

// Fills an existing folder and returns the paths in the order in which they will be shown. Gallery
// files count from 0001.jpg and hair files from 000.jpg.
QStringList writePictures(const QString& folder, int count, bool faces)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // The hue step spreads the colours around the circle, and the remainder keeps the hue
        // below 360: picture 13 gets 377 % 360 = 17.
        QImage image = faces ? demoFace() : demoHair(QColor::fromHsv((i * 29) % 360, 150, 110));
        if (faces) {
            QPainter p(&image);
            QImage hair = demoHair(QColor::fromHsv((i * 53) % 360, 120, 90));
            // The mask makes the white background transparent and keeps the hair opaque, so the
            // drawing below covers the face only where there is hair.
            hair.setAlphaChannel(hair.convertToFormat(QImage::Format_Grayscale8)
                                     .createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor));
            p.drawImage(0, 0, hair);
        }
        const QString path = QDir(folder).filePath(
            faces ? QStringLiteral("%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'))
                  : QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        image.save(path, "JPEG", 90);
        paths.append(path);
    }
    // One file that cannot be read shows as an empty cell.
    if (!faces) {
        const QString broken = QDir(folder).filePath(QStringLiteral("999.jpg"));
        QFile file(broken);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a picture");
        // The broken file goes to index 4 although its name would sort last. Later files move up
        // by one, so cell 5 shows 004.jpg. Position 4 needs at least four pictures before it.
        paths.insert(4, broken);
    }
    return paths;
}

// The button has no parent yet. It gets one, and with it an owner, when the caller adds it to a
// layout of the window.
QToolButton* iconButton(const QString& icon, const QString& hint, QSize size)
{
    auto* button = new QToolButton;
    button->setIcon(Icons::icon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    return button;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // If the option is the last argument, no file name follows, the string stays empty and the
    // window runs as usual.
    const qsizetype shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot =
        shotAt >= 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();

    // Its destructor removes the folder with the generated pictures. Declared before the window,
    // it outlives the views that load those files.
    QTemporaryDir pictures;
    QDir(pictures.path()).mkpath(QStringLiteral("hair"));
    QDir(pictures.path()).mkpath(QStringLiteral("gallery"));
    const QStringList hairFiles =
        writePictures(QDir(pictures.path()).filePath(QStringLiteral("hair")), 14, false);
    const QStringList galleryFiles =
        writePictures(QDir(pictures.path()).filePath(QStringLiteral("gallery")), 5, true);

    // The table has to be filled before the views below ask it for their cursors.
    CursorTable cursors;
    Cursors::registerMainWindowCursors(cursors);
    Cursors::registerFaceExpertCursors(cursors);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumisage controls"));
    auto* outer = new QVBoxLayout(&window);

    // Tool bar with the main window's icons.
    auto* toolBar = new QToolBar;
    toolBar->setIconSize(QSize(32, 32));
    for (const char* name :
         {"open-face", "open-file", "face-expert", "hair-expert", "random-show", "help"})
        toolBar->addAction(Icons::icon(QString::fromLatin1(name)), QString::fromLatin1(name));
    outer->addWidget(toolBar);

    auto* row = new QHBoxLayout;
    outer->addLayout(row);

    // Picture view with the hair overlay, a selection and two inverted lines.
    auto* view = new PictureView;
    // Four pixels more than the 228 by 314 picture in each direction.
    view->setFixedSize(232, 318);
    view->setPicture(demoFace());
    view->saveUndo();
    auto* overlay = new PictureControl(view->overlayParent());
    overlay->setPicture(demoHair(QColor(120, 80, 40)));
    overlay->setTransparent(true);
    // White is the background demoHair paints, so only the hair shape of the overlay is left
    // visible.
    overlay->setTransparentColor(qRgb(255, 255, 255));
    overlay->setGeometry(6, 4, 216, 300);
    // The overlay lies on top of the view and would otherwise catch the mouse events meant for the
    // view.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The mask has the size of the face picture and starts at 0. The white ellipse painted into it
    // surrounds the mouth of demoFace with four pixels to spare on each side.
    QImage mask(228, 314, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(88, 192, 52, 24));
    }
    view->setSelection(mask);
    // This line and the next share the point (110, 250), so together they form one bent line.
    view->drawInvertedLine(QPoint(20, 290), QPoint(110, 250));
    view->drawInvertedLine(QPoint(110, 250), QPoint(210, 290));
    view->setCursor(cursors.cursor(Cursors::crOutline));
    row->addWidget(view, 0, Qt::AlignTop);

    // Colour box above the catalogue.
    auto* middle = new QVBoxLayout;
    auto* colours = new HsvColorBox;
    colours->setFixedSize(182, 91);
    // Set before the signal is connected further down, so this call does not recolour the overlay.
    // It keeps its own brown until the colour box reports a change.
    colours->setColor(60, 40, 20);
    colours->setCursor(cursors.cursor(Cursors::crBrushHair));
    middle->addWidget(colours);
    auto* catalogue = new ThumbnailView;
    catalogue->setGridWidth(3);
    catalogue->setHorizBorder(3);
    catalogue->setVertBorder(3);
    catalogue->setFixedSize(186, 279);
    // Divides what is left of the view's width among three columns: (186 - 6 - 35) / 3 = 48 after
    // integer division.
    catalogue->setThumbWidth((186 - 2 * 3 - 35) / 3);
    // Keeps the proportions of the 228 by 314 pictures and reads the width just set, so it has to
    // come second: 48 * 314 / 228 rounds to 66.
    catalogue->setThumbHeight(qRound(catalogue->thumbWidth() * 314 / 228.0));
    catalogue->setBackground(Qt::white);
    catalogue->setSelectionColor(kMark);
    catalogue->setSelectionWidth(2, 1);
    catalogue->setCursor(Qt::PointingHandCursor);
    // Reads the thumbnail size each time it runs, so the label and frame follow later size
    // changes.
    catalogue->setDrawHook([catalogue](QPainter& p, int index, const QRect& cell) {
        const QString label = QString::number(index);
        const QFontMetrics metrics = p.fontMetrics();
        // Centres the number and puts its lower edge 4 pixels above the bottom of the thumbnail. A
        // label 10 wide in a 48-wide thumbnail starts 19 from the left.
        const QRect text(cell.left() +
                             (catalogue->thumbWidth() - metrics.horizontalAdvance(label)) / 2,
                         cell.top() + catalogue->thumbHeight() - 4 - metrics.height(),
                         metrics.horizontalAdvance(label), metrics.height());
        // The white patch keeps the number readable over dark hair.
        p.fillRect(text, Qt::white);
        p.setPen(kMark);
        p.drawText(text, Qt::AlignCenter, label);
        p.setPen(kMark);
        p.setBrush(Qt::NoBrush);
        // An outline one pixel wide covers one pixel more than its rectangle in each direction.
        // Taking one off keeps the frame inside the thumbnail.
        p.drawRect(QRect(cell.topLeft(),
                         QSize(catalogue->thumbWidth() - 1, catalogue->thumbHeight() - 1)));
    });
    catalogue->addFiles(hairFiles);
    catalogue->setSelectedIndex(1);
    middle->addWidget(catalogue);
    middle->addStretch();
    row->addLayout(middle);

    // Gallery tool bar and strip.
    auto* galleryBar = new QVBoxLayout;
    for (const char* name :
         {"gallery-add", "first", "last", "export", "print", "delete-all", "show-numbers", "help"})
        galleryBar->addWidget(
            iconButton(QString::fromLatin1(name), QString::fromLatin1(name), QSize(39, 38)));
    galleryBar->addStretch();
    row->addLayout(galleryBar);
    auto* strip = new ThumbnailView;
    strip->setBorder(false);
    strip->setGridWidth(1);
    strip->setHorizBorder(2);
    strip->setVertBorder(2);
    strip->setBottomGap(3);
    strip->setFixedSize(88, 380);
    // The single column gets 88 - 35 = 53 pixels, from which the next line derives a height of 73.
    strip->setThumbWidth(88 - 35);
    strip->setThumbHeight(qRound(strip->thumbWidth() * 314 / 228.0));
    strip->setSelectionColor(kMark);
    strip->setSelectionWidth(2);
    strip->setKeyNavigation(false);
    strip->setToolTip(QStringLiteral("Double click to enlarge"));
    strip->setDrawHook([strip](QPainter& p, int index, const QRect& cell) {
        const QRect frame(cell.topLeft(), QSize(strip->thumbWidth() - 1, strip->thumbHeight() - 1));
        p.setPen(kMark);
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        // The label is the file name without its ending, so index 2 shows 0003, whereas the
        // catalogue shows the bare index.
        const QString label = QFileInfo(strip->filePath(index)).completeBaseName();
        const QRect text(cell.left(),
                         cell.top() + strip->thumbHeight() - 1 - p.fontMetrics().height(),
                         p.fontMetrics().horizontalAdvance(label), p.fontMetrics().height());
        p.fillRect(text, Qt::white);
        p.setPen(Qt::black);
        p.drawText(text, Qt::AlignLeft, label);
    });
    strip->addFiles(galleryFiles);
    strip->setSelectedIndex(2);
    row->addWidget(strip, 0, Qt::AlignTop);

    // The overlay follows the colour box, as the hair tint does.
    QObject::connect(colours, &HsvColorBox::colorChanged, overlay, [overlay](int r, int g, int b) {
        overlay->setPicture(demoHair(QColor(r, g, b)));
    });

    // Every icon and every cursor.
    auto* icons = new QGridLayout;
    icons->setSpacing(2);
    const QStringList names = Icons::names();
    for (int i = 0; i < names.size(); ++i) {
        auto* label = new QLabel;
        label->setPixmap(Icons::icon(names.at(i)).pixmap(32, 32));
        label->setToolTip(names.at(i));
        // Eighteen icons to a row: icon 20 goes to row 1, column 2. The cursors start in row 3, so
        // rows 0 to 2 have room for 54 icons.
        icons->addWidget(label, i / 18, i % 18);
    }
    const QStringList cursorNames = Cursors::names();
    for (int i = 0; i < cursorNames.size(); ++i) {
        QImage picture(36, 36, QImage::Format_RGB32);
        picture.fill(QColor(150, 165, 185));
        QPainter p(&picture);
        p.drawImage(2, 2, Cursors::picture(cursorNames.at(i)));
        // Painting must be finished before the picture is turned into a pixmap.
        p.end();
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(picture));
        label->setToolTip(cursorNames.at(i));
        icons->addWidget(label, 3, i);
    }
    outer->addLayout(icons);

    window.show();
    if (!screenshot.isEmpty()) {
        // The delay gives the event loop time to show the window. Capturing by reference works
        // because main stays inside app.exec, with its local variables alive, until this function
        // asks it to exit.
        QTimer::singleShot(300, &window, [&] {
            // Both views finish loading first, then pending events are handled and the window is
            // painted at once. Grabbed earlier, the shot could show cells that are still empty.
            catalogue->waitForThumbnails();
            strip->waitForThumbnails();
            QCoreApplication::processEvents();
            window.repaint();
            // The frame geometry includes the title bar and borders, and window 0 stands for the
            // whole screen. The shot therefore also shows anything that covers the window.
            const QRect frame = window.frameGeometry();
            const QPixmap shot =
                window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            const bool saved = shot.save(screenshot);
            // This becomes the return value of app.exec, so a script can tell from the exit status
            // whether the file was saved.
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
