/*
 * Builds the widgets of a tab page and draws its two button icons with QPainter. The constructor
 * stacks a colour box, a strip with a category box and two flat buttons, and a thumbnail list in
 * one vertical layout; the children of the two upper panels sit at fixed pixel coordinates. The
 * glyph functions take the icon size that flatButton has set, so a button must exist before its
 * icon is drawn. Later palette changes arrive in changeEvent, which redraws the one icon that
 * depends on the palette.
 */
#include "HairstylePage.h"

#include "HsvColorBox.h"
#include "Icons.h"
#include "ThumbnailView.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

// The list is built anew on each call, so the names follow the translator installed at that time.
QStringList HairDirItems()
{
    return {QObject::tr("Short"), QObject::tr("Medium"), QObject::tr("Long"),
            QObject::tr("Special"), QObject::tr("Male")};
}

namespace {

// Shapes are fractions of the icon size, so the glyph scales: at 22 x 23 pixels the swatch is 11 x
// 11.5 and starts at (5.5, 6.9). Only the ink follows the palette; the swatch colour is fixed.
QIcon colorResetGlyph(QSize size, const QPalette& palette)
{
    const QColor ink = Icons::lineInk(palette, QColor(40, 40, 40));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The default hair colour as a swatch with a bent arrow going back to it.
    const QRectF swatch(size.width() * 0.25, size.height() * 0.3, size.width() * 0.5,
                        size.height() * 0.5);
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(120, 80, 40));
    p.drawRoundedRect(swatch, 2, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.5));
    const QRectF arc(size.width() * 0.15, size.height() * 0.08, size.width() * 0.7,
                     size.height() * 0.4);
    // QPainter takes angles in sixteenths of a degree, counterclockwise from three o'clock, so
    // this is the upper arch from 20 to 160 degrees.
    p.drawArc(arc, 20 * 16, 140 * 16);
    return QIcon(pixmap);
}

QIcon helpGlyph(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 170));
    // Two pixels stay free at each end of the shorter side: an icon of 22 x 23 gives a disc 18
    // across at (2, 2.5), and the unit u below becomes 1.125.
    const qreal d = std::min(size.width(), size.height()) - 4.0;
    const QRectF circle((size.width() - d) / 2, (size.height() - d) / 2, d, d);
    p.drawEllipse(circle);
    // A white question mark drawn as strokes: the first window would otherwise load a bold
    // font of its own for this one character.
    const QPointF c = circle.center();
    const qreal u = d / 16.0;
    QPainterPath hook;
    // Without this move, arcTo would first draw a straight line from the path's origin to the
    // start of the arc.
    hook.arcMoveTo(QRectF(c.x() - 3.2 * u, c.y() - 6.0 * u, 6.4 * u, 6.4 * u), 160);
    // The negative sweep runs clockwise from 160 degrees over the top to -70, just right of the
    // lowest point; the curve after it leads back to the centre line above the dot.
    hook.arcTo(QRectF(c.x() - 3.2 * u, c.y() - 6.0 * u, 6.4 * u, 6.4 * u), 160, -230);
    hook.quadTo(QPointF(c.x(), c.y() + 0.4 * u), QPointF(c.x(), c.y() + 2.2 * u));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2.1 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(c.x(), c.y() + 5.0 * u), 1.3 * u, 1.3 * u);
    return QIcon(pixmap);
}

// The parent owns the button. The icon gets four pixels of margin on each side, so a place of 30 x
// 31 gives an icon size of 22 x 23.
QToolButton* flatButton(QWidget* parent, const QString& name, const QString& hint, QRect place)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setGeometry(place);
    button->setIconSize(place.size() - QSize(8, 8));
    return button;
}

} // namespace

HairstylePage::HairstylePage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The colour box needs 2 + 91 + 2 pixels of height, and 2 + 182 + 2 = 186 of width, the same
    // as the thumbnail list.
    Panel3->setFixedHeight(95);
    HSVBoxHair = new HsvColorBox(Panel3);
    HSVBoxHair->setObjectName(QStringLiteral("HSVBoxHair"));
    HSVBoxHair->setAccessibleName(tr("Hairstyle colour"));
    HSVBoxHair->setGeometry(2, 2, 182, 91);
    layout->addWidget(Panel3);

    Panel13 = new QWidget(this);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    Panel13->setFixedHeight(37);
    cbHairDir = new QComboBox(Panel13);
    cbHairDir->setObjectName(QStringLiteral("cbHairDir"));
    cbHairDir->setEditable(true);
    // Text typed and confirmed by the user must not become an item, or the item indexes would no
    // longer match the categories.
    cbHairDir->setInsertPolicy(QComboBox::NoInsert);
    cbHairDir->addItems(HairDirItems());
    // Filling an empty combo box selects its first item. Deselecting also clears the edit text, so
    // the caption has to be set after this line.
    cbHairDir->setCurrentIndex(-1);
    cbHairDir->setEditText(tr("Hairstyles"));
    cbHairDir->setToolTip(tr("Hairstyle types"));
    cbHairDir->setAccessibleName(tr("Hairstyle types"));
    // The line edit exists only once the box has been made editable.
    cbHairDir->lineEdit()->setAccessibleName(tr("Hairstyle types"));
    cbHairDir->setGeometry(2, 6, 103, cbHairDir->sizeHint().height());
    bColorReset = flatButton(Panel13, QStringLiteral("bColorReset"), tr("Default hairstyle color"),
                             QRect(119, 3, 30, 31));
    bColorReset->setIcon(colorResetGlyph(bColorReset->iconSize(), bColorReset->palette()));
    bHelpHairs = flatButton(Panel13, QStringLiteral("bHelpHairs"), tr("Hairstyles Help"),
                            QRect(152, 3, 30, 31));
    bHelpHairs->setIcon(helpGlyph(bHelpHairs->iconSize()));
    layout->addWidget(Panel13);

    ImageEnMView1 = new ThumbnailView(this);
    ImageEnMView1->setObjectName(QStringLiteral("ImageEnMView1"));
    ImageEnMView1->setAccessibleName(tr("Hairstyles"));
    ImageEnMView1->setItemNamer([](int index) { return tr("Hairstyle %1").arg(index + 1); });
    ImageEnMView1->setGridWidth(3);
    ImageEnMView1->setHorizBorder(3);
    ImageEnMView1->setVertBorder(3);
    ImageEnMView1->setThumbWidth(48);
    ImageEnMView1->setThumbHeight(66);
    ImageEnMView1->setSelectionColor(QColor(219, 175, 0));
    ImageEnMView1->setSelectionWidth(2, 1);
    ImageEnMView1->setKeyNavigation(true);
    ImageEnMView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the usable width the same for few and for many thumbnails.
    ImageEnMView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ImageEnMView1->viewport()->setCursor(Qt::PointingHandCursor);
    ImageEnMView1->setFocusPolicy(Qt::StrongFocus);
    // 186 wide, whatever room the tab gives: the cell size is worked out from this width.
    ImageEnMView1->setFixedWidth(186);
    layout->addWidget(ImageEnMView1, 1, Qt::AlignHCenter);
}

void HairstylePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The pointer is null until the constructor has made the button, and a change event may come
    // before that. The help glyph has fixed colours and needs no redraw.
    if (event->type() == QEvent::PaletteChange && bColorReset)
        bColorReset->setIcon(colorResetGlyph(bColorReset->iconSize(), palette()));
}
