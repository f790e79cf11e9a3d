#include "AppIcons.h"

#include <QDir>

namespace AppIcons {

void install()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    if (QDir(QStringLiteral("/usr/share/icons/breeze")).exists())
        QIcon::setThemeName(QStringLiteral("breeze"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

QIcon icon(const QString &names)
{
    install();
    for (const QString &n : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (QIcon::hasThemeIcon(n.trimmed()))
            return QIcon::fromTheme(n.trimmed());
    }
    return QIcon();
}

} // namespace AppIcons
