/*
 * Draws the start-up window. The constructor puts the version and home-page labels at fixed places
 * on a 480×280 window and centres it on the primary screen. paintEvent draws the gradient, the
 * rings, the icon and the titles under those labels. The label geometries and the text rectangles
 * in paintEvent share one layout, so moving one means checking the other.
 */
#include "TFM_Splash.h"

#include "AppIcons.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "DesktopLauncher.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TFM_Splash::TFM_Splash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FM_Splash"));
    // A fixed size because every child and text position is absolute.
    setFixedSize(480, 280);

    auto *version = new QLabel(QStringLiteral("V") + GetShortVersion() + QStringLiteral("版"), this);
    version->setObjectName(QStringLiteral("LblVersion"));
    version->setStyleSheet(QStringLiteral("color: white; font-size: 13px; font-weight: bold;"));
    version->setGeometry(40, 150, 200, 24);

    // %1 is used twice: as the link target and as the visible text.
    auto *link = new QLabel(QStringLiteral("<a style=\"color:#dbe8ff\" href=\"%1\">%1</a>").arg(DesktopLauncher::HomeSite), this);
    link->setObjectName(QStringLiteral("LblLink"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Opening links is turned off here so that a click goes through DesktopLauncher::openUrl.
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this, [](const QString &url) { DesktopLauncher::openUrl(QUrl(url)); });
    link->setGeometry(40, 236, 400, 22);

    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TFM_Splash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient from the top-left corner to the bottom-right corner.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x2f, 0x86, 0xb8));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 40));
    // Six concentric rings around a point 60 px in from the right edge, with radii 60 to 200 in
    // steps of 28, in a faint white (alpha 40).
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPoint(width() - 60, 40), 60 + i * 28, 60 + i * 28);
    const QIcon icon = AppIcons::icon(QStringLiteral("financial-account,view-bank"));
    // The icon is null when the theme has neither name; then none is drawn.
    if (!icon.isNull())
        icon.paint(&p, QRect(width() - 130, 60, 96, 96));
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(40, 70, width() - 80, 50), Qt::AlignLeft | Qt::AlignVCenter, AppInfo::ProductTitle);
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(40, 118, width() - 80, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("出纳帐务管理系统"));
    p.setPen(QColor(255, 255, 255, 150));
    // At y 200 the status line sits between the version label (y 150) and the link (y 236).
    p.drawText(QRect(40, 200, width() - 80, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("正在启动，请稍候……"));
}
