/*
 * Sets up where the process looks for themed icons and looks icons up by a comma-separated list of
 * candidate names. icon() calls install() itself, so callers need not call install() first.
 * programIcon() prefers the SVG file under DataDir() and falls back to a themed icon.
 */
#include "AppIcons.h"

#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace AppIcons {

void install()
{
    // The static flag makes every call after the first return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths << QStringLiteral("/usr/share/icons");
    // An installed program also finds the icons installed with it (<prefix>/share/icons).
    const QString own = QDir::cleanPath(DataDir() + QStringLiteral("../icons"));
    // Put first so icons installed with the program win over system themes of the same name; it is
    // added only when that folder exists.
    if (QFileInfo(own).isDir() && !paths.contains(own))
        paths.prepend(own);
    QIcon::setThemeSearchPaths(paths);
    if (QDir(QStringLiteral("/usr/share/icons/breeze")).exists())
        QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon icon(const QString &names)
{
    install();
    // Each piece is trimmed and empty pieces are skipped, so "a, b" and "a,,b" both try a then b.
    // Example: "financial-account,view-bank" returns the first of the two the theme has.
    for (const QString &n : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (QIcon::hasThemeIcon(n.trimmed()))
            return QIcon::fromTheme(n.trimmed());
    }
    return QIcon();
}

QString programIconPath()
{
    return DataDir() + QStringLiteral("icons/radoda.svg");
}

QIcon programIcon()
{
    const QString file = programIconPath();
    if (QFileInfo::exists(file))
        return QIcon(file);
    return icon(QStringLiteral("financial-account,view-bank"));
}

} // namespace AppIcons
