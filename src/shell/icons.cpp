#include "shell/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quelta::shell {

namespace {

constexpr int kDesign = 24;  // drawn in a 24 x 24 design grid
constexpr int kScale = 2;

const QColor kInk(0x3a, 0x3f, 0x47);
const QColor kPaper(0xfd, 0xfd, 0xfd);

void document(QPainter& p, const QRectF& r, const QColor& fill = kPaper) {
    QPainterPath path;
    const qreal fold = 5;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void textLines(QPainter& p, const QRectF& r, int n, const QColor& c = QColor(0x8a, 0x93, 0xa0)) {
    p.setPen(QPen(c, 1.2));
    for (int i = 0; i < n; ++i) {
        const qreal y = r.top() + i * (r.height() / std::max(1, n - 1));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right() - (i % 2) * 2, y));
    }
}

void glyph(QPainter& p, const QString& text, const QColor& c, qreal pixelSize, const QRectF& r, bool bold = false,
           const QString& family = QStringLiteral("DejaVu Sans")) {
    QFont f(family);
    f.setPixelSize(static_cast<int>(pixelSize));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void printer(QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(QColor(0x9a, 0xa5, 0xb1));
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 14, 10, 7));
    textLines(p, QRectF(9, 17, 6, 2), 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4c, 0xaf, 0x50));
    p.drawEllipse(QPointF(18, 12), 1, 1);
}

void magnifier(QPainter& p, const QPointF& c, qreal r) {
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 1.9, r * 1.9));
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(0xd6, 0xea, 0xf8));
    p.drawEllipse(c, r, r);
}

void paint(QPainter& p, const QString& name) {
    if (name == QLatin1String("open")) {
        p.setPen(QPen(QColor(0x9a, 0x6b, 0x12), 1.2));
        p.setBrush(QColor(0xf0, 0xc2, 0x5a));
        QPainterPath back;
        back.moveTo(2, 6);
        back.lineTo(9, 6);
        back.lineTo(11, 8);
        back.lineTo(21, 8);
        back.lineTo(21, 19);
        back.lineTo(2, 19);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(QColor(0xf7, 0xd8, 0x86));
        QPainterPath front;
        front.moveTo(2, 19);
        front.lineTo(5, 11);
        front.lineTo(23, 11);
        front.lineTo(20, 19);
        front.closeSubpath();
        p.drawPath(front);
    } else if (name == QLatin1String("save")) {
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1.2));
        p.setBrush(QColor(0x3b, 0x78, 0xc4));
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6.5, 3, 11, 7));
        p.setBrush(QColor(0xdc, 0xe3, 0xec));
        p.drawRect(QRectF(6, 13.5, 12, 7.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x4e, 0x8c));
        p.drawRect(QRectF(13.5, 4.5, 2.5, 4));
    } else if (name == QLatin1String("selectall")) {
        p.setPen(QPen(QColor(0x2b, 0x6c, 0xb0), 1.3, Qt::DashLine));
        p.setBrush(QColor(0xd6, 0xe6, 0xf7));
        p.drawRect(QRectF(3, 3, 18, 18));
        textLines(p, QRectF(6, 8, 12, 8), 4, QColor(0x2b, 0x6c, 0xb0));
    } else if (name == QLatin1String("find")) {
        document(p, QRectF(3, 2, 13, 17));
        textLines(p, QRectF(5, 7, 8, 8), 4);
        magnifier(p, QPointF(14, 13), 4.2);
    } else if (name == QLatin1String("replace")) {
        glyph(p, QStringLiteral("a"), QColor(0xb0, 0x3a, 0x2e), 11, QRectF(1, 1, 10, 11), true);
        glyph(p, QStringLiteral("b"), QColor(0x2b, 0x6c, 0xb0), 11, QRectF(12, 11, 10, 11), true);
        p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(6, 14);
        arc.quadTo(6, 19, 11, 19);
        p.drawPath(arc);
        p.drawLine(QPointF(11, 19), QPointF(8.5, 16.8));
        p.drawLine(QPointF(11, 19), QPointF(8.5, 21.2));
        QPainterPath arc2;
        arc2.moveTo(18, 9);
        arc2.quadTo(18, 4, 13, 4);
        p.drawPath(arc2);
        p.drawLine(QPointF(13, 4), QPointF(15.5, 1.8));
        p.drawLine(QPointF(13, 4), QPointF(15.5, 6.2));
    } else if (name == QLatin1String("font")) {
        glyph(p, QStringLiteral("A"), kInk, 19, QRectF(0, -1, 17, 21), true, QStringLiteral("DejaVu Serif"));
        glyph(p, QStringLiteral("a"), QColor(0x2b, 0x6c, 0xb0), 12, QRectF(12, 8, 12, 14), false,
              QStringLiteral("DejaVu Serif"));
    } else if (name == QLatin1String("color")) {
        const QColor colours[4] = {QColor(0xe5, 0x39, 0x35), QColor(0xfb, 0xc0, 0x2d), QColor(0x43, 0xa0, 0x47),
                                   QColor(0x1e, 0x88, 0xe5)};
        p.setPen(QPen(kInk, 1));
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            p.drawRoundedRect(QRectF(3 + (i % 2) * 10, 3 + (i / 2) * 10, 8, 8), 1.5, 1.5);
        }
    } else if (name == QLatin1String("print")) {
        printer(p);
    } else if (name == QLatin1String("printersetup")) {
        printer(p);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(0xff, 0xe0, 0x82));
        p.drawEllipse(QPointF(18.5, 18.5), 4.5, 4.5);
        glyph(p, QStringLiteral("\u2699"), kInk, 9, QRectF(14, 14, 9, 9));
    } else if (name == QLatin1String("cut")) {
        glyph(p, QStringLiteral("\u2702"), QColor(0x55, 0x5f, 0x6b), 21, QRectF(0, 0, 24, 24));
    } else if (name == QLatin1String("delete")) {
        p.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    } else if (name == QLatin1String("paste")) {
        p.setPen(QPen(QColor(0x6d, 0x4c, 0x2f), 1.2));
        p.setBrush(QColor(0xb7, 0x8a, 0x5a));
        p.drawRoundedRect(QRectF(3, 4, 14, 18), 2, 2);
        p.setBrush(QColor(0x9a, 0xa5, 0xb1));
        p.drawRoundedRect(QRectF(6.5, 2, 7, 4), 1, 1);
        document(p, QRectF(10, 9, 11, 13));
        textLines(p, QRectF(12, 14, 6, 5), 3);
    } else if (name == QLatin1String("undo")) {
        p.setPen(QPen(QColor(0x2b, 0x6c, 0xb0), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(7, 9);
        path.lineTo(15, 9);
        path.cubicTo(22, 9, 22, 19, 15, 19);
        path.lineTo(9, 19);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2b, 0x6c, 0xb0));
        QPainterPath head;
        head.moveTo(2, 9);
        head.lineTo(8.5, 4);
        head.lineTo(8.5, 14);
        head.closeSubpath();
        p.drawPath(head);
    } else if (name == QLatin1String("copy")) {
        document(p, QRectF(3, 2, 12, 15));
        textLines(p, QRectF(5, 7, 7, 6), 3);
        document(p, QRectF(9, 7, 12, 15));
        textLines(p, QRectF(11, 12, 7, 6), 3);
    } else if (name == QLatin1String("clear")) {
        p.translate(12, 12);
        p.rotate(-40);
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0xf4, 0x8f, 0xb1));
        p.drawRoundedRect(QRectF(-9, -4.5, 11, 9), 1.5, 1.5);
        p.setBrush(QColor(0x90, 0xa4, 0xae));
        p.drawRoundedRect(QRectF(2, -4.5, 7, 9), 1.5, 1.5);
        p.resetTransform();
        p.setPen(QPen(QColor(0x9a, 0xa5, 0xb1), 1.2));
        p.drawLine(QPointF(3, 21.5), QPointF(21, 21.5));
    } else if (name == QLatin1String("run")) {
        QPainterPath tri;
        tri.moveTo(6, 3.5);
        tri.lineTo(20.5, 12);
        tri.lineTo(6, 20.5);
        tri.closeSubpath();
        p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0x43, 0xa0, 0x47));
        p.drawPath(tri);
    } else if (name == QLatin1String("graph")) {
        p.setPen(QPen(kInk, 1.4));
        p.drawLine(QPointF(3, 2), QPointF(3, 21));
        p.drawLine(QPointF(3, 21), QPointF(22, 21));
        p.setPen(QPen(QColor(0xe5, 0x39, 0x35), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath a;
        a.moveTo(4, 18);
        a.cubicTo(9, 2, 12, 2, 15, 10);
        a.cubicTo(17, 15, 19, 14, 22, 6);
        p.drawPath(a);
        p.setPen(QPen(QColor(0x1e, 0x88, 0xe5), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 16), QPointF(22, 12));
    } else if (name == QLatin1String("app")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x5a, 0x9c));
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath s;
        s.moveTo(4, 18);
        s.cubicTo(9, 18, 10, 6, 14, 6);
        s.cubicTo(17, 6, 18, 12, 20, 12);
        p.drawPath(s);
        p.setPen(QPen(QColor(0xff, 0xd5, 0x4f), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
    }
}

}  // namespace

QIcon toolIcon(const QString& name) {
    QIcon icon;
    for (const int scale : {1, kScale}) {
        QPixmap pm(kDesign * scale, kDesign * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        paint(p, name);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace quelta::shell
