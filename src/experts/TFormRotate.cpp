/*
 * Lets the user choose an angle on a small preview and turns the full picture by it.
 * RotateWorkingPicture() fills the preview, resets the angle and runs the dialog; the dialog
 * itself never touches the working picture. After OK the angle and the antialiasing switch go
 * through TurnWorkingPicture() to TurnPicture(), which checks the size from RotatedSize() before
 * turning. TurnPicture() and RotatedSize() need no dialog, so other code can turn pictures under
 * the same limits.
 */
#include "TFormRotate.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "ExpertDialogs.h"
#include "ExpertPictures.h"
#include "ImageIO.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "PixelOps.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

TFormRotate::TFormRotate(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("FormRotate"));
    setWindowTitle(tr("Rotation"));
    setFixedSize(319, 200);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 7, 298, 181);

    Panel1 = new QFrame(GroupBox1);
    Panel1->setGeometry(8, 13, 185, 160);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    ImageEn1 = new PictureView(Panel1);
    ImageEn1->setGeometry(Panel1->contentsRect());
    ImageEn1->setBackground(Qt::white);
    ImageEn1->setFrameStyle(QFrame::NoFrame);
    ImageEn1->setFocusPolicy(Qt::NoFocus);

    Label1 = new QLabel(tr("Angle"), GroupBox1);
    Label1->move(202, 16);

    Edit1 = new QLineEdit(QStringLiteral("0"), GroupBox1);
    Edit1->setGeometry(241, 13, 34, 20);

    UpDown1 = new UpDown(GroupBox1);
    UpDown1->setGeometry(275, 13, 17, 20);
    UpDown1->setRange(-359, 359);
    UpDown1->setWrap(false);
    UpDown1->setAssociate(Edit1);
    // Set before the signals are connected, so building the dialog does not trigger a preview.
    UpDown1->setPosition(0);
    Label1->setBuddy(Edit1);

    CheckBox1 = new QCheckBox(tr("Antialiasing"), GroupBox1);
    CheckBox1->move(204, 48);
    CheckBox1->setChecked(true);

    BitBtn3 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"), GroupBox1);
    // Relative to the group box, which puts the button at (214, 120) in the dialog. Cancel below
    // is a child of the dialog and uses dialog coordinates, so the two positions cannot be
    // compared directly.
    BitBtn3->setGeometry(206, 113, 78, 26);

    BitBtn2 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("Cancel"), this);
    BitBtn2->setGeometry(213, 152, 80, 26);
    // The button lies within the group box's area but is its sibling, so it has to be stacked
    // above it to be seen and clicked.
    BitBtn2->raise();
    // Enter anywhere but on the OK button ends the dialog without turning the picture.
    BitBtn2->setDefault(true);

    connect(BitBtn3, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(UpDown1, &UpDown::positionChanged, this, &TFormRotate::Edit1Change);
    // OK turns by the angle the box shows; while it shows none there is nothing to apply.
    connect(UpDown1, &UpDown::showsPositionChanged, BitBtn3, &QPushButton::setEnabled);
    // clicked comes from the user's action only; setting the box from code does not redraw the
    // preview.
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormRotate::Edit1Change);

    // Enter in the angle box turns by the angle typed: it presses OK while the box shows a
    // number, rather than the dialog's default button, Cancel, which would lose it.
    Edit1->installEventFilter(this);

    setTabOrder(Edit1, CheckBox1);
    setTabOrder(CheckBox1, BitBtn3);
    setTabOrder(BitBtn3, BitBtn2);
    Edit1->setFocus();
}

int TFormRotate::angle() const
{
    return UpDown1->position();
}

bool TFormRotate::antialias() const
{
    return CheckBox1->isChecked();
}

void TFormRotate::setPreviewSource(const QImage& picture)
{
    // A null picture empties the preview, and Edit1Change() then does nothing. It also keeps the
    // divisions below away from a zero width or height.
    if (picture.isNull()) {
        m_previewSource = QImage();
    } else {
        // The preview's width, the height in proportion; a picture far taller than wide is
        // limited by height instead, so the preview copy stays small.
        const qint64 maxHeight = 4LL * std::max(1, ImageEn1->height());
        // With a view 180 x 160 the height limit is 640. A 3000 x 2000 picture becomes 180 x 120;
        // a 100 x 2000 one would be 3600 high, so it becomes 32 x 640. A 5000 x 10 picture works
        // out at height 0 and is raised to 1.
        qint64 width = std::max(1, ImageEn1->width());
        qint64 height = width * picture.height() / picture.width();
        if (height > maxHeight) {
            height = maxHeight;
            width = std::max<qint64>(1, height * picture.width() / picture.height());
        }
        m_previewSource =
            PixelOps::resample(picture, QSize(static_cast<int>(width), std::max(1, int(height))),
                               PixelOps::ResampleFilter::BSpline);
    }
    ImageEn1->setPicture(m_previewSource);
    ImageEn1->fit();
}

// Returning true consumes the key, so it does not go on to press the default Cancel button. While
// OK is disabled the key passes through and Enter cancels.
bool TFormRotate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && BitBtn3->isEnabled()) {
            BitBtn3->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog's own version would end with 0; this makes Esc and the close box return the same result
// as the Cancel button.
void TFormRotate::reject()
{
    done(mrCancel);
}

void TFormRotate::FormActivate()
{
    Edit1Change();
}

void TFormRotate::Edit1Change()
{
    if (m_previewSource.isNull())
        return;
    // Each change turns the untouched preview source, not the picture on show, so blur and growth
    // do not add up from one angle to the next.
    ImageEn1->setPicture(PixelOps::rotate(m_previewSource, angle(), antialias()));
    ImageEn1->fit();
}

void TFormRotate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // the user's focus and selection are left alone then.
    if (event->spontaneous())
        return;
    Edit1->setFocus();
    Edit1->selectAll();
    FormActivate();
}

// Only direct children of the owner are searched, so a dialog that another expert made for itself
// is not picked up. Each call that finds none creates a new dialog, so the caller should keep the
// result.
TFormRotate* SharedRotateDialog(AppContext& context, QWidget* expert)
{
    if (QWidget* owner = expert->parentWidget()) {
        if (auto* shared = owner->findChild<TFormRotate*>(QString(), Qt::FindDirectChildrenOnly))
            return shared;
    }
    return new TFormRotate(context, expert);
}

QSize RotatedSize(QSize size, int degrees)
{
    // Brings any angle into 0 to 359, as % keeps the sign in C++: -90 becomes 270 and -359 becomes
    // 1.
    const int turn = ((degrees % 360) + 360) % 360;
    if (turn % 180 == 0)
        return size;
    if (turn % 90 == 0)
        return size.transposed();
    const double theta = turn * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(theta));
    const double s = std::abs(std::sin(theta));
    // A 400 x 300 picture turned by 30 degrees needs 496.41 x 459.81 and gets 497 x 460. The small
    // amount taken off stops rounding noise just above a whole number from adding a pixel.
    return QSize(static_cast<int>(std::ceil(size.width() * c + size.height() * s - 1e-6)),
                 static_cast<int>(std::ceil(size.width() * s + size.height() * c - 1e-6)));
}

// False covers an empty picture, a cancelled dialog and a failed turn; only the last sets *error,
// so a caller should show a message only when there is one.
bool RotateWorkingPicture(TFormRotate& dialog, ModalRunner* modal, PictureControl& workingPicture,
                          QString* error)
{
    if (workingPicture.picture().isNull())
        return false;
    {
        // The block ends the busy cursor before the dialog opens.
        BusyCursor busy;
        dialog.setPreviewSource(workingPicture.picture());
    }
    // Every use starts from an unturned picture.
    dialog.UpDown1->setPosition(0);
    // The dialog belongs to the expert whose picture it turns.
    const int result = ExecOver(dialog, workingPicture, modal);
    if (result != mrOk || !dialog.UpDown1->showsPosition())
        return false;
    return TurnWorkingPicture(workingPicture, dialog.angle(), dialog.antialias(), error);
}

QImage TurnPicture(const QImage& picture, int degrees, bool antialias, QString* error)
{
    if (picture.isNull())
        return {};
    // The size is checked before the turn, so an oversized picture is refused without allocating
    // memory for it.
    const QSize grown = RotatedSize(picture.size(), degrees);
    if (!WithinPictureLimits(grown)) {
        if (error) {
            *error = QCoreApplication::translate(
                         "TFormRotate", "The turned picture would be too large (%1 × %2 pixels).")
                         .arg(grown.width())
                         .arg(grown.height());
        }
        return {};
    }
    BusyCursor busy;
    QImage turned = PixelOps::rotate(picture, degrees, antialias);
    if (turned.isNull() && error)
        *error = QCoreApplication::translate("TFormRotate",
                                             "There is not enough memory to turn the picture.");
    return turned;
}

// The control is given a picture only after the turn has succeeded; on failure it keeps the old
// one.
bool TurnWorkingPicture(PictureControl& workingPicture, int degrees, bool antialias, QString* error)
{
    const QImage turned = TurnPicture(workingPicture.picture(), degrees, antialias, error);
    if (turned.isNull())
        return false;
    workingPicture.setPicture(turned);
    return true;
}
