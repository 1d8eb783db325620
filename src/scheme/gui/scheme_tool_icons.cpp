#include "scheme/gui/scheme_tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace quelta::scheme {

namespace {

constexpr int kDesign = 20;  // drawn in a 20 x 20 design grid
constexpr int kScale = 2;

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 60, 220);
const QColor kInk(0x3a, 0x3f, 0x47);
const QColor kGreen(0x2e, 0x8b, 0x3a);

void pen(QPainter& p, const QColor& c, qreal width = 1.3) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void doubleRect(QPainter& p) {
    pen(p, kRed);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 15, 15));
    p.drawRect(QRectF(5, 5, 10, 10));
}

void doubleRhombus(QPainter& p) {
    pen(p, kRed);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{1.5, 10}, {10, 18.5}, {18.5, 10}, {10, 1.5}}));
    p.drawPolygon(QPolygonF({{5, 10}, {10, 15}, {15, 10}, {10, 5}}));
}

void doubleCircle(QPainter& p) {
    pen(p, kRed);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 10), 8.5, 8.5);
    p.drawEllipse(QPointF(10, 10), 6, 6);
}

void text(QPainter& p, const QString& s, const QColor& c, int pixelSize, const QRectF& r, bool bold = false,
          bool italic = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

void arrowHead(QPainter& p, QPointF tip, QPointF from, const QColor& c) {
    const QPointF d = tip - from;
    const qreal len = std::hypot(d.x(), d.y());
    const QPointF u = d / len, n(-u.y(), u.x());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({tip, tip - u * 5 + n * 2.5, tip - u * 5 - n * 2.5}));
}

void paint(QPainter& p, const QString& name) {
    if (name == QLatin1String("Statebutton")) {
        doubleRect(p);
    } else if (name == QLatin1String("VarButton")) {
        doubleRhombus(p);
    } else if (name == QLatin1String("ConstButton")) {
        doubleCircle(p);
    } else if (name == QLatin1String("ListFunction")) {
        doubleCircle(p);
        pen(p, kInk, 1.1);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{6, 13}, {8.5, 13}, {8.5, 10}, {11.5, 10}, {11.5, 7}, {14, 7}}));
    } else if (name == QLatin1String("XoaButton")) {
        pen(p, kRed, 2.4);
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
    } else if (name == QLatin1String("Conection")) {
        pen(p, kBlue, 1.5);
        p.setBrush(Qt::NoBrush);
        QPainterPath curve;
        curve.moveTo(3, 15);
        curve.quadTo(6, 3, 15, 6);
        p.drawPath(curve);
        arrowHead(p, {17.5, 7}, {13, 5.2}, kRed);
    } else if (name == QLatin1String("DiemNoiCuoiButton")) {
        pen(p, kBlue, 1.3);
        p.drawLine(QPointF(5, 15), QPointF(15, 5));
        p.setBrush(Qt::white);
        pen(p, kBlue, 1.3);
        p.drawEllipse(QPointF(4.5, 15.5), 2.5, 2.5);
        pen(p, kRed, 1.3);
        p.drawEllipse(QPointF(15.5, 4.5), 2.5, 2.5);
    } else if (name == QLatin1String("SpeedButton3")) {
        pen(p, kBlue, 1.3);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(5, 13), 2, 2);
        p.drawEllipse(QPointF(13, 9), 5, 5);
    } else if (name == QLatin1String("SoThuTuButton1")) {
        text(p, QStringLiteral("12"), kInk, 11, QRectF(0, 0, 20, 20), true);
        pen(p, kInk, 1);
        p.drawLine(QPointF(4, 16.5), QPointF(16, 16.5));
    } else if (name == QLatin1String("SpeedButton1")) {
        pen(p, kGreen, 2.4);
        p.drawPolyline(QPolygonF({{4, 10.5}, {8.5, 15}, {16.5, 5}}));
    } else if (name == QLatin1String("Runschema")) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({{6, 3.5}, {16.5, 10}, {6, 16.5}}));
    } else if (name == QLatin1String("SpeedButton2")) {
        text(p, QStringLiteral("A"), kInk, 11, QRectF(0, 1, 10, 14), true);
        text(p, QStringLiteral("x"), kBlue, 11, QRectF(10, 5, 10, 14), true, true);
        pen(p, kInk, 1);
        p.drawLine(QPointF(10, 3), QPointF(10, 17));
    } else if (name == QLatin1String("SpeedButton4")) {
        pen(p, kInk, 1.8);
        p.setBrush(Qt::NoBrush);
        QPainterPath back;
        back.moveTo(6, 8);
        back.cubicTo(10, 3.5, 17, 5, 16, 11);
        back.cubicTo(15.5, 14.5, 12, 16, 9, 15.5);
        p.drawPath(back);
        arrowHead(p, {3.5, 9.5}, {7.5, 6.5}, kInk);
    }
}

}  // namespace

QIcon schemeToolIcon(const QString& name) {
    QPixmap pm(kDesign * kScale, kDesign * kScale);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kScale, kScale);
        paint(p, name);
    }
    pm.setDevicePixelRatio(kScale);
    return QIcon(pm);
}

}  // namespace quelta::scheme
