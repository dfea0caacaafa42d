#pragma once
// A head drawn to the face picture's size, shared by the tests that cut a drawn photograph:
// its 68 landmarks and where its hair lies.
#include "FaceLandmarks.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace drawnhead {

// Landmarks of a face drawn to the face picture's head: eyes at (90, 156) and (138, 156), the
// mouth at (114, 206), the jaw an ellipse's lower half from the eye line down to the chin.
inline FacePoints drawnPoints()
{
    FacePoints p;
    const double cx = 114, cy = 150, a = 52, b = 88;
    for (int i = 0; i <= 16; ++i) {
        const double t = std::numbers::pi - i * std::numbers::pi / 16;
        p[size_t(i)] = QPointF(cx + a * std::cos(t), cy + b * std::sin(t));
    }
    for (int i = 0; i < 5; ++i) {
        p[size_t(17 + i)] = QPointF(70 + i * 8.5, 140 - (i == 2 ? 3 : i % 4 ? 2 : 0));
        p[size_t(22 + i)] = QPointF(124 + i * 8.5, 140 - (i == 2 ? 3 : i % 4 ? 2 : 0));
    }
    for (int i = 0; i < 4; ++i)
        p[size_t(27 + i)] = QPointF(114, 146 + i * 12);
    for (int i = 0; i < 5; ++i)
        p[size_t(31 + i)] = QPointF(102 + i * 6, 188 + (i == 2 ? 2 : 0));
    const auto eye = [&](int first, QPointF c) {
        const double angles[6] = {180, 240, 300, 0, 60, 120};
        for (int i = 0; i < 6; ++i) {
            const double t = angles[i] * std::numbers::pi / 180;
            p[size_t(first + i)] = c + QPointF(10 * std::cos(t), 4 * std::sin(t));
        }
    };
    eye(36, QPointF(89.5, 155.5));
    eye(42, QPointF(137.5, 155.5));
    for (int i = 0; i < 12; ++i) {
        const double t = std::numbers::pi - i * 2 * std::numbers::pi / 12;
        p[size_t(48 + i)] = QPointF(113.5 + 22 * std::cos(t), 205.5 - 8 * std::sin(t));
    }
    for (int i = 0; i < 8; ++i) {
        const double t = std::numbers::pi - i * 2 * std::numbers::pi / 8;
        p[size_t(60 + i)] = QPointF(113.5 + 14 * std::cos(t), 205.5 - 2 * std::sin(t));
    }
    return p;
}

// Where the drawn hair lies: over the crown down onto the forehead to `bottom` (the brows lie
// at 140), and two long locks beside the face falling over the shoulders.
inline QPainterPath drawnHair(double bottom = 128)
{
    QPainterPath hair;
    hair.addEllipse(QPointF(114, 120), 72, 82);
    QPainterPath locks;
    locks.addRoundedRect(QRectF(38, 110, 26, 190), 10, 10);
    locks.addRoundedRect(QRectF(164, 110, 26, 190), 10, 10);
    QPainterPath cut;
    cut.addRect(QRectF(0, bottom, 228, 314 - bottom));
    return hair.subtracted(cut).united(locks);
}

} // namespace drawnhead
