#pragma once

#include <QWidget>

class HsvColorBox;
class QComboBox;
class QFrame;
class QToolButton;
class ThumbnailView;

// The content of the "Hairstyle" tab: the hair colour box on top, the category box with the
// colour-reset and help buttons below it, and the catalogue of hairstyle thumbnails filling
// the rest. Only the controls; HairFitting gives them their behaviour.
class HairstylePage : public QWidget
{
    Q_OBJECT
public:
    explicit HairstylePage(QWidget* parent = nullptr);

    QFrame* Panel3;
    HsvColorBox* HSVBoxHair;
    QWidget* Panel13;
    QComboBox* cbHairDir;
    QToolButton* bColorReset = nullptr;
    QToolButton* bHelpHairs;
    ThumbnailView* ImageEnMView1;

protected:
    // The glyphs are drawn anew in a new palette's colours.
    void changeEvent(QEvent* event) override;
};

// The category names of cbHairDir, item 0..4 standing for category 1..5.
QStringList HairDirItems();
