/*
 * Paints a vertical attenuation slider from three pictures: a grey groove, a blue groove shown
 * only below the handle, and a green handle with the level text on it. Tick marks are drawn
 * between them when ticks are on. Each picture is rendered once per kind and logical size into
 * QPixmapCache and reused on later paints.
 */
#include "widgets/AttenuationSlider.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>

#include <cmath>

namespace {

// Logical pixel sizes. The groove is inset by grooveInset at both the top and the bottom.
constexpr int handleWidth = 40;
constexpr int handleHeight = 20;
constexpr int grooveWidth = 10;
constexpr int grooveInset = 10;
constexpr int tickLength = 8;

enum class Picture { Groove, Active, Handle };

char const* pictureName(Picture picture)
{
    switch (picture) {
    case Picture::Groove:
        return "groove";
    case Picture::Active:
        return "active";
    case Picture::Handle:
        return "handle";
    }
    // This return is only reached for a value outside the three kinds.
    return "";
}

void drawGroove(QPainter& painter, int w, int h, QColor const& base, int lighter)
{
    // A left-to-right gradient from the darker colour to the lighter one. `lighter` sets how far
    // the right end brightens.
    QLinearGradient gradient{0, h / 2.0, double(w), h / 2.0};
    gradient.setColorAt(0, base.darker(110));
    gradient.setColorAt(1, base.lighter(lighter));
    painter.setPen(QColor{0, 0, 0, 160});
    painter.setBrush(gradient);
    // The rectangle is inset so that, with the painter's half-pixel shift, its outline falls
    // inside the pixmap.
    painter.drawRoundedRect(QRectF{1, 1, w - 3.0, h - 3.0}, 1, 1);
}

void drawPicture(QPainter& painter, Picture picture, int w, int h)
{
    switch (picture) {
    case Picture::Groove:
        drawGroove(painter, w, h, QColor{0xc0, 0xc0, 0xc0}, 110);
        break;
    case Picture::Active:
        drawGroove(painter, w, h, QColor{0x0a, 0x81, 0xfe}, 130);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::darkGray);
        painter.drawRoundedRect(QRectF{2, 2, w - 5.0, h - 5.0}, 1, 1);
        break;
    case Picture::Handle: {
        QLinearGradient gradient{(w - 1) / 2.0, 2, (w - 1) / 2.0, h - 3.0};
        gradient.setColorAt(0, QColor{0x00, 0xff, 0x00});
        gradient.setColorAt(1, QColor{0x27, 0xae, 0x60});
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor{0, 0, 0, 40});
        painter.drawRect(QRectF{QPointF{0, 3}, QPointF{w - 2.0, h - 5.0}});
        painter.setPen(QColor{0, 0, 0, 160});
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF{1, 1, w - 3.0, h - 3.0}, 2, 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QColor{255, 255, 255, 30});
        painter.drawRoundedRect(QRectF{2, 2, w - 5.0, h - 5.0}, 2, 2);
        painter.setPen(QColor{0, 0, 0, 10});
        painter.drawLine(QPointF{3, h - 2.0}, QPointF{w - 5.0, h - 2.0});
        painter.drawLine(QPointF{w - 2.0, h - 6.0}, QPointF{w - 2.0, 5});
        painter.drawLine(QPointF{w - 4.0, h - 3.0}, QPointF{w - 2.0, h - 5.0});
        break;
    }
    }
}

// Made once per size and device pixel ratio, then taken from the pixmap cache.
QPixmap cachedPicture(Picture picture, int w, int h)
{
    // A widget shorter than twice the inset gives a zero or negative groove height, which yields a
    // null pixmap.
    if (w < 1 || h < 1)
        return {};
    auto const key = QStringLiteral("attenuation_slider_%1(%2,%3)")
                         .arg(QLatin1String(pictureName(picture)))
                         .arg(w)
                         .arg(h);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    qreal const ratio = qApp->devicePixelRatio();
    // The physical size is the logical size × ratio: a 10×100 groove at ratio 1.5 becomes 15×150
    // device pixels.
    pixmap = QPixmap{int(std::lround(w * ratio)), int(std::lround(h * ratio))};
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter{&pixmap};
        painter.setRenderHint(QPainter::Antialiasing);
        // A half-pixel shift puts one-pixel lines on pixel centres, so antialiasing does not blur
        // them across two rows.
        painter.translate(0.5, 0.5);
        drawPicture(painter, picture, w, h);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

int AttenuationSlider::yValue(int value) const
{
    // Maps the value onto 0 … height−2·grooveInset. Without inverted appearance, upsideDown is
    // true, so the minimum is at the bottom. With a height of 200 and a range of 0–100, the span
    // is 180, and 25 gives 180−45 = 135.
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, height() - 2 * grooveInset,
                                           !invertedAppearance());
}

void AttenuationSlider::paintEvent(QPaintEvent*)
{
    int const w = width();
    int const h = height();
    QRect const handle{(w - handleWidth) / 2, yValue(sliderPosition()), handleWidth, handleHeight};
    int const grooveLeft = (w - grooveWidth) / 2;
    int const grooveHeight = h - 2 * grooveInset;

    QPainter painter{this};
    painter.setPen(Qt::black);
    painter.drawPixmap(grooveLeft, grooveInset,
                       cachedPicture(Picture::Groove, grooveWidth, grooveHeight));
    painter.save();
    // Clipping to the part of the groove below the handle's bottom edge makes the blue picture
    // show only beneath the handle.
    painter.setClipRect(QRect{QPoint{grooveLeft, handle.top() + handleHeight - 1},
                              QPoint{grooveLeft + grooveWidth, h - grooveInset}});
    painter.drawPixmap(grooveLeft, grooveInset,
                       cachedPicture(Picture::Active, grooveWidth, grooveHeight));
    painter.restore();

    if (tickPosition() != NoTicks) {
        // Without a tick interval of its own the slider ticks at every page
        // step, as QSlider does; a step of 0 would never reach the maximum.
        int const interval = tickInterval() > 0 ? tickInterval() : pageStep();
        if (interval > 0) {
            // The loop uses qint64 so that adding the interval cannot overflow int when the
            // maximum lies near INT_MAX.
            for (qint64 value = minimum(); value <= maximum(); value += interval) {
                // Ticks are offset by grooveInset to line up with the groove.
                int const y = yValue(int(value)) + grooveInset;
                if (tickPosition() & TicksLeft)
                    painter.drawLine(0, y, tickLength, y);
                if (tickPosition() & TicksRight)
                    painter.drawLine(w - 1, y, w - 1 - tickLength, y);
            }
        }
    }

    painter.drawPixmap(handle.topLeft(), cachedPicture(Picture::Handle, handleWidth, handleHeight));
    // The text is drawn after the handle pixmap so it sits on top, centred in the handle.
    painter.drawText(handle, Qt::AlignCenter, levelText(value()));
}

QString AttenuationSlider::levelText(int value)
{
    // No minus sign on 0 dB.
    double const level = value == 0 ? 0.0 : value / -10.0;
    // Up to 6 significant digits: 100 gives "-10", and 25 gives "-2.5".
    return QString::number(level, 'g', 6);
}
