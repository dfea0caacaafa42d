#pragma once

#include <QDialog>

struct AppContext;
class QButtonGroup;
class QGroupBox;
class QPushButton;

// The category dialog of the hairstyle expert: one of the five hairstyle categories, then
// Save (OK, 1) or Cancel (2). It is made once and keeps its choice from one save to the next.
class TFormSaveHair : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSaveHair(AppContext& context, QWidget* parent = nullptr);

    // The selected item, 0..4; item i stands for hairstyle category i + 1.
    int itemIndex() const;
    void setItemIndex(int index);
    int category() const { return itemIndex() + 1; }

    void reject() override;

    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Items = nullptr;
    QPushButton* BitBtn1 = nullptr; // Save
    QPushButton* BitBtn2 = nullptr; // Cancel

private:
    AppContext& m_context;
};
