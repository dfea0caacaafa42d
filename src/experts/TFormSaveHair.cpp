/*
 * Builds a fixed-size dialog whose radio buttons carry their row number as button-group id, the
 * one link between the choice on screen and the number callers get or set. Both buttons and
 * reject() close through done() with a ModalResult code, leaving the selection alone.
 */
#include "TFormSaveHair.h"

#include "AppContext.h"
#include "ModalResult.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

TFormSaveHair::TFormSaveHair(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("FormSaveHair"));
    setWindowTitle(tr("Save the hairstyle as:"));
    setFixedSize(234, 167);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setGeometry(10, 6, 118, 150);
    RadioGroup1Items = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(RadioGroup1);
    const QString items[] = {tr("Short"), tr("Meddian"), tr("Long"), tr("Special"), tr("Male")};
    // The order fixes the stored meaning: "Long" has id 2, hence category 3.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(items[i], RadioGroup1);
        RadioGroup1Items->addButton(button, i);
        layout->addWidget(button);
    }
    RadioGroup1Items->button(0)->setChecked(true);

    BitBtn1 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), tr("&Save"), this);
    BitBtn1->setGeometry(137, 11, 87, 26);
    BitBtn1->setDefault(true);
    BitBtn2 =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("&Cancel"), this);
    BitBtn2->setGeometry(137, 41, 87, 26);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TFormSaveHair::itemIndex() const
{
    const int id = RadioGroup1Items->checkedId();
    // checkedId() is -1 when nothing is checked; 0 keeps category() at 1 or above.
    return id < 0 ? 0 : id;
}

void TFormSaveHair::setItemIndex(int index)
{
    // An index without a button, such as -1 or 5, leaves the choice unchanged.
    if (QAbstractButton* button = RadioGroup1Items->button(index))
        button->setChecked(true);
}

void TFormSaveHair::reject()
{
    // Escape and the title-bar close button arrive here; QDialog's own reject() would return 0
    // instead.
    done(mrCancel);
}
