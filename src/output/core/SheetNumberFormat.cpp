/*
 * Interprets spreadsheet number format codes without a full format engine. builtin() maps a
 * handful of built-in ids to codes. isDate() scans the first section of a code for date or time
 * letters outside quotes, escapes and brackets. formatted() picks the section for the value's
 * sign, separates placeholders from literal text, and derives decimals, grouping and percent from
 * the placeholders; codes without digit placeholders or in scientific form fall back on
 * generalText(), which prints integers plainly and other values with up to 15 significant digits.
 */
#include "SheetNumberFormat.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace SheetNumberFormat {

QString builtin(int id)
{
    switch (id) {
    // Ids not listed, such as 11 or 49, return an empty code; 37 and 38 share the code of 3, and
    // 39 and 40 the code of 4.
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 14: return QStringLiteral("yyyy-mm-dd");
    case 22: return QStringLiteral("yyyy-mm-dd hh:mm");
    case 37: case 38: return QStringLiteral("#,##0");
    case 39: case 40: return QStringLiteral("#,##0.00");
    default: return QString();
    }
}

bool isDate(int numFmtId, const QString &formatCode)
{
    // The built-in date id ranges count as dates whatever the code, so id 14 with an empty code is
    // a date.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (formatCode.isEmpty() || formatCode.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    bool quoted = false;
    int bracket = 0;
    // Only the section before the first ';' is examined: for "0;[Red]-0" just "0" is scanned.
    const QString first = formatCode.section(QLatin1Char(';'), 0, 0);
    for (int i = 0; i < first.size(); ++i) {
        const QChar ch = first[i];
        // Letters inside quotes are ignored, so "0\"days\"" is not a date.
        if (ch == QLatin1Char('"')) { quoted = !quoted; continue; }
        if (quoted) continue;
        // A backslash skips the character it escapes.
        if (ch == QLatin1Char('\\')) { ++i; continue; }
        if (ch == QLatin1Char('[')) {
            // Elapsed time ([h], [mm], [ss]) is a time; colours and locales are not.
            const int close = first.indexOf(QLatin1Char(']'), i);
            const QString inner = first.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()
                && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') || inner[0] == QLatin1Char('s')))
                return true;
            ++bracket;
            continue;
        }
        if (ch == QLatin1Char(']')) { --bracket; continue; }
        if (bracket > 0) continue;
        // Outside brackets any d, y, m, h or s in either case decides it: "mm:ss" is a date,
        // "#,##0.00" is not.
        const char16_t c = ch.toLower().unicode();
        if (c == u'd' || c == u'y' || c == u'm' || c == u'h' || c == u's')
            return true;
    }
    return false;
}

QString generalText(double v)
{
    if (!std::isfinite(v))
        return QString();
    // Whole values below 1e15 print through qint64, so 12.0 gives "12" with no decimals or
    // exponent.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Decimals are chosen to leave 15 significant digits: for 1234.5, floor(log10) is 3, so 15 - 1
    // - 3 = 11 decimals, "1234.50000000000", later trimmed to "1234.5". A negative count is
    // clamped to 0.
    QString s = QString::number(v, 'f', std::max(0, 15 - 1 - int(std::floor(std::log10(std::fabs(v))))));
    // Very large or very small magnitudes use 'g' with 15 significant digits instead, which may
    // bring an exponent, as in "1e-10".
    if (std::fabs(v) >= 1e15 || std::fabs(v) < 1e-9)
        s = QString::number(v, 'g', 15);
    // Trailing zeros are trimmed only from fixed notation; a form with an exponent is left as it
    // is.
    if (s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString formatted(double v, const QString &code)
{
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || code == QLatin1String("@"))
        return generalText(v);
    const QStringList sections = code.split(QLatin1Char(';'));
    // The second section applies only to negative values and only when it exists; with one section
    // a negative value keeps the minus that QString::number gives it.
    const bool negSection = v < 0 && sections.size() > 1;
    const QString section = negSection ? sections[1] : sections[0];
    // Placeholders and plain characters apart from literals: quoted text and escaped characters
    // ("\-" is a literal minus, as LibreOffice writes negative sections). Fill ("*x") and spacing
    // ("_x") characters and bracketed colour/locale parts show nothing.
    QString plain, literal;
    bool quoted = false;
    int bracket = 0;
    // Splits the section into plain characters outside brackets and literal text: for "#,##0.00\"
    // kr\"" plain is "#,##0.00" and literal is " kr".
    for (int i = 0; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (ch == QLatin1Char('"')) { quoted = !quoted; continue; }
        if (quoted) { literal += ch; continue; }
        if (ch == QLatin1Char('\\')) {
            if (i + 1 < section.size())
                literal += section[++i];
            continue;
        }
        // Fill and spacing markers consume the character after them as well.
        if (ch == QLatin1Char('_') || ch == QLatin1Char('*')) { ++i; continue; }
        if (ch == QLatin1Char('[')) { ++bracket; continue; }
        if (ch == QLatin1Char(']')) { --bracket; continue; }
        if (bracket == 0) plain += ch;
    }
    if (!plain.contains(QLatin1Char('0')) && !plain.contains(QLatin1Char('#')))
        return generalText(v);
    // Any 'E' in either case means scientific notation, for which the general form is shown.
    if (plain.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return generalText(v);
    const bool percent = plain.contains(QLatin1Char('%'));
    const bool group = plain.contains(QLatin1Char(','));
    int decimals = 0;
    const int dot = plain.indexOf(QLatin1Char('.'));
    // Decimals counts the 0 and # placeholders directly after the first '.': "0.00%" gives 2,
    // "0.#" gives 1.
    if (dot >= 0) {
        for (int i = dot + 1; i < plain.size() && (plain[i] == QLatin1Char('0') || plain[i] == QLatin1Char('#')); ++i)
            ++decimals;
    }
    // Percent scales the value: 0.125 under "0.0%" becomes 12.5, then "12.5%".
    double x = percent ? v * 100 : v;
    // A negative section shows the magnitude with its own sign decoration.
    if (negSection)
        x = std::fabs(x);
    // The C locale fixes ',' and '.' as the separators whatever the system locale; resetting its
    // number options lets grouping show.
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = group ? grouped.toString(x, 'f', decimals) : QString::number(x, 'f', decimals);
    // Literal text is never added to the result; together with the placeholders it only decides
    // the sign decoration, so an escaped "\-" counts as a minus.
    const QString decoration = plain + literal;
    // -1234.5 under "#,##0.00;\-#,##0.00" gives "-1,234.50", under "#,##0.00;(#,##0.00)" gives
    // "(1,234.50)"; a negative section with neither shows just the magnitude.
    if (negSection && decoration.contains(QLatin1Char('-')))
        text.prepend(QLatin1Char('-'));
    else if (negSection && decoration.contains(QLatin1Char('(')))
        text = QLatin1Char('(') + text + QLatin1Char(')');
    if (percent)
        text += QLatin1Char('%');
    return text;
}

} // namespace SheetNumberFormat
