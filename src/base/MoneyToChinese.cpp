#include "MoneyToChinese.h"

namespace {

const QChar Digits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
const QChar Places[] = {QChar(), u'拾', u'佰', u'仟'};

} // namespace

QString MoneyToChineseFen(qint64 fen)
{
    QString out;
    // The magnitude as unsigned, so that the smallest qint64 has one too.
    quint64 value = fen < 0 ? quint64(0) - quint64(fen) : quint64(fen);
    if (fen < 0)
        out += u'负';
    const quint64 yuan = value / 100;
    const int jiao = int(value / 10 % 10);
    const int cents = int(value % 10);

    if (yuan > 0) {
        // Groups of four digits from the top: ... 万亿, 亿, 万, and the units. A group's mark follows it
        // when the group holds a digit; "亿" also follows a zero group under a non-zero 万亿 group.
        int digits[24] = {};
        int n = 0;
        for (quint64 v = yuan; v > 0; v /= 10)
            digits[n++] = int(v % 10);
        bool pendingZero = false;
        bool highGroup = false;
        for (int i = n - 1; i >= 0; --i) {
            const int d = digits[i];
            const int place = i % 4;
            if (d == 0) {
                pendingZero = true;
            } else {
                if (pendingZero)
                    out += u'零';
                pendingZero = false;
                out += Digits[d];
                if (place > 0)
                    out += Places[place];
            }
            if (place == 0 && i > 0) {
                // End of a group: its mark.
                bool groupHasDigit = false;
                for (int k = i; k < i + 4 && k < n; ++k)
                    groupHasDigit = groupHasDigit || digits[k] != 0;
                const int group = i / 4; // 1 万, 2 亿, 3 万(亿), 4 亿(亿), ...
                if (group % 2 == 1) {
                    if (groupHasDigit)
                        out += u'万';
                } else {
                    if (groupHasDigit || highGroup)
                        out += u'亿';
                    highGroup = false;
                }
                if (group % 2 == 1 && groupHasDigit && group >= 3)
                    highGroup = true;
            }
        }
        out += u'元';
    }

    if (jiao == 0 && cents == 0) {
        if (yuan == 0)
            out += QStringLiteral("零元");
        out += u'整';
        return out;
    }
    if (jiao > 0) {
        out += Digits[jiao];
        out += u'角';
    } else if (yuan > 0) {
        out += u'零';
    }
    if (cents > 0) {
        out += Digits[cents];
        out += u'分';
    } else {
        out += u'整';
    }
    return out;
}

QString MoneyToChinese(Money amount)
{
    return MoneyToChineseFen(amount.roundedToCents().raw() / 100);
}
