// The installation data as the program finds it in the staged install directory: face shapes
// and masks, model faces, the hairstyle catalogue, the help pages and the artwork; and the
// program icon drawn for the desktop's icon theme.
#include "FaceFile.h"
#include "OvalHead.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

const QDir kStage(QStringLiteral(LUMISAGE_STAGE_DIR));

// The main window's view of a hairstyle: every channel above 180 becomes 255.
QImage thresholded(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            auto cut = [](int v) { return v > 180 ? 255 : v; };
            line[x] = qRgb(cut(qRed(line[x])), cut(qGreen(line[x])), cut(qBlue(line[x])));
        }
    }
    return out;
}

const QRgb kWhite = qRgb(255, 255, 255);

// The make-up view's rule for a drawn outline: it becomes the lips (region 3) when its first
// point lies at or below the face centre row, 0.6 of the picture height, and otherwise the eye
// on its side of the middle column (region 1 left, 2 right).
int faceCentreX(QSize picture)
{
    return picture.width() / 2;
}

int faceCentreY(QSize picture)
{
    return int(std::lround(picture.height() * 0.6));
}

int regionOfOutlineStartingAt(QPoint first, QSize picture)
{
    if (first.y() >= faceCentreY(picture))
        return 3;
    return first.x() <= faceCentreX(picture) ? 1 : 2;
}

// How far the lips keep below the face centre row and the eye regions above it, so an outline
// drawn a little carelessly round any of them still lands in its own region.
constexpr int kClearOfCentreRow = 8;

QList<QString> categoryFiles(const QString& folder)
{
    return QDir(kStage.filePath(folder))
        .entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

} // namespace

class InstallDataTest : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void shapeFeaturesFollowTheOutlineRule_data();
    void shapeFeaturesFollowTheOutlineRule();
    void modelFaces_data();
    void modelFaces();
    void modelFaceRegionsFollowTheOutlineRule_data();
    void modelFaceRegionsFollowTheOutlineRule();
    void catalogueSize_data();
    void catalogueSize();
    void hairstyles_data();
    void hairstyles();
    void stylesDiffer_data();
    void stylesDiffer();
    void helpPages();
    void artwork();
    void themeIcons_data();
    void themeIcons();
};

void InstallDataTest::shapes_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Oval", "Wide", "Long", "Rect", "Try"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void InstallDataTest::shapes()
{
    QFETCH(QString, name);
    const QString shapePath = kStage.filePath(QStringLiteral("Shapes/Shape%1.bmp").arg(name));
    const QString maskPath = kStage.filePath(QStringLiteral("Shapes/MaskGray%1.bmp").arg(name));
    for (const QString& path : {shapePath, maskPath}) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray header = file.read(30);
        QCOMPARE(header.left(2), QByteArray("BM"));
        QCOMPARE(int(uchar(header[28])) | int(uchar(header[29])) << 8, 24); // bits per pixel
    }
    const QImage shape = QImage(shapePath).convertToFormat(QImage::Format_RGB32);
    const QImage mask = QImage(maskPath).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shape.size(), QSize(228, 314));
    QCOMPARE(mask.size(), QSize(228, 314));

    // The mask: the key colour at the bottom-left, the same at the manual carve's seed, white
    // outside the head, and only those two colours.
    const QRgb key = mask.pixel(0, 313);
    QVERIFY(key != kWhite);
    QCOMPARE(mask.pixel(0, 310), key);
    QCOMPARE(mask.pixel(114, int(OvalHead::kEyeY)), key);
    QCOMPARE(mask.pixel(0, 0), kWhite);
    QCOMPARE(mask.pixel(227, 0), kWhite);
    QCOMPARE(mask.pixel(5, 188), kWhite);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            QVERIFY(mask.pixel(x, y) == key || mask.pixel(x, y) == kWhite);

    // The template: background in its bottom-left pixel, a dark outline that runs along the
    // mask's edge and nowhere else.
    const QRgb background = shape.pixel(0, 313);
    int outline = 0;
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            if (qGray(shape.pixel(x, y)) > 128)
                continue;
            ++outline;
            bool nearEdge = false;
            for (int dy = -2; dy <= 2 && !nearEdge; ++dy)
                for (int dx = -2; dx <= 2 && !nearEdge; ++dx) {
                    const QPoint p(x + dx, y + dy);
                    const QPoint q(x - dx, y - dy);
                    nearEdge = mask.rect().contains(p) && mask.rect().contains(q) &&
                               mask.pixel(p) != mask.pixel(q);
                }
            QVERIFY2(
                nearEdge,
                qPrintable(QStringLiteral("outline pixel %1,%2 off the mask edge").arg(x).arg(y)));
        }
    }
    QVERIFY(outline > 500);
    QCOMPARE(shape.pixel(114, int(OvalHead::kEyeY)), background);
}

void InstallDataTest::shapeFeaturesFollowTheOutlineRule_data()
{
    shapes_data();
}

// A face placed by a shape's eyes and mouth gets lips that lie wholly below the face centre row
// and eyes wholly above it, so each outline the user draws round them lands in its own region.
void InstallDataTest::shapeFeaturesFollowTheOutlineRule()
{
    QFETCH(QString, name);
    QFile file(kStage.filePath(QStringLiteral("Shapes/Shape%1.txt").arg(name)));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    QMap<QString, QPointF> features;
    static const QRegularExpression line(
        QStringLiteral("^\\s*([a-z-]+)\\s*=\\s*([-0-9.]+)\\s+([-0-9.]+)\\s*$"),
        QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        features[m.captured(1)] = QPointF(m.captured(2).toDouble(), m.captured(3).toDouble());
    }
    for (const char* key : {"left-eye", "right-eye", "mouth"})
        QVERIFY2(features.contains(QLatin1String(key)), key);
    const QSize picture(OvalHead::kWidth, OvalHead::kHeight);
    const int centreY = faceCentreY(picture);
    // The upper lip rises about 8 rows above the mouth centre; an eye region reaches about 6
    // rows below the eye centre.
    const QPointF mouth = features[QStringLiteral("mouth")];
    QVERIFY2(mouth.y() - 8 >= centreY + kClearOfCentreRow, qPrintable(QString::number(mouth.y())));
    QCOMPARE(regionOfOutlineStartingAt(mouth.toPoint(), picture), 3);
    const QPointF eyes[2] = {features[QStringLiteral("left-eye")],
                             features[QStringLiteral("right-eye")]};
    for (int e = 0; e < 2; ++e) {
        QVERIFY2(eyes[e].y() + 6 <= centreY - kClearOfCentreRow,
                 qPrintable(QString::number(eyes[e].y())));
        QCOMPARE(regionOfOutlineStartingAt(eyes[e].toPoint(), picture), e + 1);
    }
}

void InstallDataTest::modelFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("natural"); // the photograph kept round the face, not carved
    QTest::newRow("Vessa") << QStringLiteral("Vessa.eff") << false;
    QTest::newRow("Grace") << QStringLiteral("Grace.eff") << false;
    QTest::newRow("Vessa natural") << QStringLiteral("VessaNatural.eff") << true;
    QTest::newRow("Grace natural") << QStringLiteral("GraceNatural.eff") << true;
}

void InstallDataTest::modelFaces()
{
    QFETCH(QString, name);
    TRegionRecord record{};
    QByteArray payload;
    QVERIFY(ReadFaceFile(kStage.filePath(QStringLiteral("Faces/") + name), record, payload));
    QVERIFY(payload.startsWith("\xFF\xD8")); // a JPEG once deciphered
    const QImage face = QImage::fromData(payload).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(face.size(), QSize(228, 314));

    QPointF centre[3];
    for (int r = 0; r < 3; ++r) {
        const TRegionPolygon& region = record.Regions[r];
        QVERIFY(region.Defined != 0);
        QVERIFY2(region.Count >= 8 && region.Count <= 40,
                 qPrintable(QString::number(region.Count)));
        for (int i = 0; i < region.Count; ++i) {
            QVERIFY(face.rect().contains(region.Points[i].X, region.Points[i].Y));
            centre[r] += QPointF(region.Points[i].X, region.Points[i].Y) / region.Count;
        }
    }
    QCOMPARE(record.Regions[3].Defined, uint8_t(0));
    // Region 1 is the eye on the left of the picture, region 2 the other, the lips below.
    QVERIFY(centre[0].x() < 114 && centre[1].x() > 114);
    QVERIFY(std::abs(centre[0].y() - centre[1].y()) < 6);
    QVERIFY(centre[2].y() > centre[0].y() + 35);
    QVERIFY(std::abs(centre[2].x() - 114) < 8);
    QFETCH(bool, natural);
    if (natural) {
        // Kept: the photograph round the head too, skin where the hair was; no egg on white.
        for (const QPoint at :
             {QPoint(6, 150), QPoint(224, 188), QPoint(114, 68), QPoint(114, 178)})
            QVERIFY2(qRed(face.pixel(at)) < 240 || qGreen(face.pixel(at)) < 240 ||
                         qBlue(face.pixel(at)) < 240,
                     qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        return;
    }
    // Carved: white around the head and above the hairline, photograph in the middle.
    QCOMPARE(face.pixel(3, 3), kWhite);
    QCOMPARE(face.pixel(224, 188), kWhite);
    QCOMPARE(face.pixel(114, 68), kWhite);
    QVERIFY(face.pixel(114, 178) != kWhite);
}

void InstallDataTest::modelFaceRegionsFollowTheOutlineRule_data()
{
    modelFaces_data();
}

// The regions of a model face are the ones the user would get by outlining its eyes and lips:
// each starts at a point the make-up view gives to that region, and the lips lie clearly below
// the face centre row, the eyes clearly above it.
void InstallDataTest::modelFaceRegionsFollowTheOutlineRule()
{
    QFETCH(QString, name);
    TRegionRecord record{};
    QByteArray payload;
    QVERIFY(ReadFaceFile(kStage.filePath(QStringLiteral("Faces/") + name), record, payload));
    const QSize picture = QImage::fromData(payload).size();
    QCOMPARE(picture, QSize(228, 314));
    const int centreY = faceCentreY(picture);
    QCOMPARE(centreY, 188);
    for (int r = 0; r < 3; ++r) {
        const TRegionPolygon& region = record.Regions[r];
        QVERIFY(region.Count >= 3);
        const QPoint first(region.Points[0].X, region.Points[0].Y);
        QVERIFY2(regionOfOutlineStartingAt(first, picture) == r + 1,
                 qPrintable(QStringLiteral("region %1 starts at %2,%3")
                                .arg(r + 1)
                                .arg(first.x())
                                .arg(first.y())));
        int top = picture.height();
        int bottom = -1;
        for (int i = 0; i < region.Count; ++i) {
            top = std::min(top, int(region.Points[i].Y));
            bottom = std::max(bottom, int(region.Points[i].Y));
        }
        if (r == 2)
            QVERIFY2(top >= centreY + kClearOfCentreRow,
                     qPrintable(QStringLiteral("lips reach up to row %1").arg(top)));
        else
            QVERIFY2(
                bottom <= centreY - kClearOfCentreRow,
                qPrintable(QStringLiteral("eye %1 reaches down to row %2").arg(r + 1).arg(bottom)));
    }
}

void InstallDataTest::catalogueSize_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("least");
    QTest::newRow("Short") << QStringLiteral("Short") << 30;
    QTest::newRow("Medium") << QStringLiteral("Medium") << 30;
    QTest::newRow("Long") << QStringLiteral("Long") << 30;
    QTest::newRow("Char") << QStringLiteral("Char") << 30;
    QTest::newRow("Male") << QStringLiteral("Male") << 30;
}

void InstallDataTest::catalogueSize()
{
    QFETCH(QString, folder);
    QFETCH(int, least);
    const QList<QString> files = categoryFiles(folder);
    QVERIFY2(files.size() >= least, qPrintable(QString::number(files.size())));
    // Numbered without gaps from 000: the random show picks 000 to 029 blindly.
    for (qsizetype i = 0; i < files.size(); ++i)
        QCOMPARE(files[i], QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
}

void InstallDataTest::hairstyles_data()
{
    QTest::addColumn<QString>("path");
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male"})
        for (const QString& name : categoryFiles(QString::fromLatin1(folder)))
            QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(QLatin1String(folder), name)))
                << kStage.filePath(QStringLiteral("%1/%2").arg(QLatin1String(folder), name));
}

void InstallDataTest::hairstyles()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(2) == QByteArray("\xFF\xD8"));
    const QImage hair = thresholded(QImage(path));
    QCOMPARE(hair.size(), QSize(228, 314));
    // The transparent colour is white, so the face shows through.
    QCOMPARE(hair.pixel(5, 5), kWhite);
    const int eyeY = int(OvalHead::kEyeY);
    for (const QPoint& p :
         {QPoint(114, 188), QPoint(int(OvalHead::kLeftEyeX), eyeY),
          QPoint(int(OvalHead::kRightEyeX), eyeY), QPoint(114, int(OvalHead::kMouthY)),
          QPoint(114, 238), QPoint(114, 268)})
        QVERIFY2(hair.pixel(p) == kWhite,
                 qPrintable(QStringLiteral("face at %1,%2 covered").arg(p.x()).arg(p.y())));
    // Hair over the crown, in tones that stay visible under any tint.
    int crown = 0;
    for (int x = 94; x <= 134; ++x)
        crown += hair.pixel(x, int(OvalHead::kSkullTopY) + 10) != kWhite ? 1 : 0;
    QVERIFY2(crown > 30, qPrintable(QString::number(crown)));
    int inked = 0;
    int dark = 0;
    for (int y = 0; y < hair.height(); ++y) {
        for (int x = 0; x < hair.width(); ++x) {
            const QRgb c = hair.pixel(x, y);
            if (c == kWhite)
                continue;
            ++inked;
            dark += qRed(c) < 180 && qGreen(c) < 180 && qBlue(c) < 180 ? 1 : 0;
        }
    }
    QVERIFY(inked > 2000);
    QVERIFY2(dark > inked * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(dark).arg(inked)));
    // Hair is hair or nothing: pale pixels, half hair and half white, turn into light streaks and
    // specks under a tint.
    int pale = 0;
    for (int y = 0; y < hair.height(); ++y) {
        for (int x = 0; x < hair.width(); ++x) {
            const QRgb c = hair.pixel(x, y);
            pale += c != kWhite && std::max({qRed(c), qGreen(c), qBlue(c)}) > 172 ? 1 : 0;
        }
    }
    QVERIFY2(pale * 100 < inked, qPrintable(QStringLiteral("%1 of %2").arg(pale).arg(inked)));
    // Above the eyes the head is hair down to the style's hairline: every bare pixel there is
    // part of the face opening, never a hole in the hair that would show the scalp.
    // Gaps in a fringe over the face may show the forehead.
    static const QImage head = [] {
        QImage mask(228, 314, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.fillPath(OvalHead::headOutline(OvalHead::FaceShape::Oval), Qt::white);
        painter.fillPath(OvalHead::faceArea(), QColor(128, 128, 128));
        return mask;
    }();
    const int bottom = eyeY - 4;
    auto open = [&](QPoint p) {
        return p.x() >= 0 && p.x() < hair.width() && p.y() >= 0 && p.y() <= bottom &&
               head.constScanLine(p.y())[p.x()] > 0 && hair.pixel(p) == kWhite;
    };
    std::vector<char> reached(size_t(hair.width()) * hair.height(), 0);
    auto at = [&](QPoint p) -> char& { return reached[size_t(p.y()) * hair.width() + p.x()]; };
    QList<QPoint> todo = {QPoint(114, bottom)};
    at(todo.first()) = 1;
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        for (const QPoint& step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + step;
            if (open(q) && !at(q)) {
                at(q) = 1;
                todo.append(q);
            }
        }
    }
    QList<QPoint> holes;
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x < hair.width(); ++x)
            if (open(QPoint(x, y)) && !at(QPoint(x, y)) && head.constScanLine(y)[x] == 255)
                holes << QPoint(x, y);
    QVERIFY2(holes.size() <= 6, qPrintable(QStringLiteral("%1 bare pixels, the first at %2,%3")
                                               .arg(holes.size())
                                               .arg(holes.value(0).x())
                                               .arg(holes.value(0).y())));
}

void InstallDataTest::stylesDiffer_data()
{
    QTest::addColumn<QString>("folder");
    for (const char* folder : {"Short", "Medium", "Long", "Char", "Male"})
        QTest::newRow(folder) << QString::fromLatin1(folder);
}

// No two hairstyles of a category are near copies of each other.
void InstallDataTest::stylesDiffer()
{
    QFETCH(QString, folder);
    QList<QImage> small;
    const QList<QString> files = categoryFiles(folder);
    for (const QString& name : files)
        small << thresholded(QImage(kStage.filePath(folder + QLatin1Char('/') + name)))
                     .scaled(57, 79, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_Grayscale8);
    for (qsizetype a = 0; a < small.size(); ++a) {
        for (qsizetype b = a + 1; b < small.size(); ++b) {
            double difference = 0;
            for (int y = 0; y < small[a].height(); ++y)
                for (int x = 0; x < small[a].width(); ++x)
                    difference +=
                        std::abs(small[a].constScanLine(y)[x] - small[b].constScanLine(y)[x]);
            difference /= small[a].width() * small[a].height();
            QVERIFY2(difference > 2.0, qPrintable(QStringLiteral("%1 and %2 look alike (%3)")
                                                      .arg(files[a], files[b])
                                                      .arg(difference)));
        }
    }
}

void InstallDataTest::helpPages()
{
    const QDir help(kStage.filePath(QStringLiteral("Help")));
    QStringList pages = {QStringLiteral("index.html")};
    for (const char* topic : {"SHM_contents0006", "SHM_contents0008", "SHM_contents0011",
                              "SHM_contents0012", "SHM_contents0013"})
        pages << QString::fromLatin1(topic) + QStringLiteral(".html");

    QFile contexts(help.filePath(QStringLiteral("contexts.txt")));
    QVERIFY(contexts.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<int, QString> mapped;
    while (!contexts.atEnd()) {
        const QString line = QString::fromUtf8(contexts.readLine()).section(QLatin1Char('#'), 0, 0);
        const QStringList parts = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 2)
            mapped[parts[0].toInt()] = parts[1];
    }
    for (int number : {1, 4, 8, 9, 14, 15, 16}) {
        QVERIFY2(mapped.contains(number), qPrintable(QString::number(number)));
        pages << mapped[number];
    }

    // Every page exists, has a title, and every link and picture it names is there.
    static const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
    pages.removeDuplicates();
    for (const QString& page : pages) {
        QFile file(help.filePath(page));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY2(html.contains(QStringLiteral("<h1>")), qPrintable(page));
        auto it = reference.globalMatch(html);
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            QVERIFY2(QFile::exists(help.filePath(target)),
                     qPrintable(page + QStringLiteral(" names ") + target));
            if (target.endsWith(QLatin1String(".png")))
                QVERIFY2(!QImage(help.filePath(target)).isNull(), qPrintable(target));
        }
    }
}

void InstallDataTest::artwork()
{
    QCOMPARE(QImage(kStage.filePath(QStringLiteral("Banner.png"))).size(), QSize(310, 50));
    QCOMPARE(QImage(kStage.filePath(QStringLiteral("Lumisage.png"))).size(), QSize(256, 256));
}

namespace {

// The mean difference per channel of two pictures of one size, premultiplied, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum +=
                std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
    }
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

// Each size of the theme's icon is the program's icon drawn at that size: the rounded tile
// leaves the corners clear, covers the middle, and looks as the 256 px icon scaled down. The
// scalable one draws the same.
void InstallDataTest::themeIcons_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d px", size) << size;
    QTest::addRow("scalable") << 0;
}

void InstallDataTest::themeIcons()
{
    QFETCH(int, size);
    const QDir icons(QStringLiteral(LUMISAGE_THEME_ICONS_DIR));
    const QString name = QStringLiteral("com.korvane.Lumisage");
    const QImage reference(kStage.filePath(QStringLiteral("Lumisage.png")));
    QVERIFY(!reference.isNull());

    QImage icon;
    if (size == 0) {
        QSvgRenderer svg(
            icons.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg")));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.defaultSize(), QSize(256, 256));
        size = 256;
        icon = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        svg.render(&painter);
    } else {
        icon = QImage(icons.filePath(QStringLiteral("%1x%1/apps/").arg(size) + name +
                                     QStringLiteral(".png")));
        QCOMPARE(icon.size(), QSize(size, size));
    }
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(size - 1, size - 1)), 0);
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    const QImage scaled =
        reference.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference = meanDifference(icon, scaled);
    QVERIFY2(difference < 12, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
}

QTEST_GUILESS_MAIN(InstallDataTest)
#include "tst_installdata.moc"
