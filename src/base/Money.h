#pragma once
// Exact money: a signed count of ten-thousandths of the currency unit in 64 bits.
// Every read and write of a money column goes through this type; no money is held in a double.

#include <QString>
#include <QMetaType>
#include <QVariant>
#include <optional>
#include <cstdint>

// How an engine keeps money: SQLite as an integer count of ten-thousandths, a server as an exact
// decimal (numeric, read back as text).
enum class MoneyStorage { TenThousandths, Decimal };

class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    static constexpr Money fromCents(qint64 cents) { return fromRaw(cents * 100); }
    static constexpr Money fromUnits(qint64 units) { return fromRaw(units * Scale); }

    // Digits before the decimal point a typed amount may have (leading zeros do not count).
    static constexpr int MaxWholeDigits = 14;

    // Parses a typed or stored amount: optional sign, digits with optional "," grouping, optional
    // "." and up to four decimals (more decimals are rounded half away from zero). Blanks around
    // are ignored. Returns nothing for an empty text, anything that is not an amount, or an
    // amount beyond what 64-bit ten-thousandths hold (922,337,203,685,477.5807): sums and running
    // balances read from the database may pass MaxWholeDigits and are read exactly.
    static std::optional<Money> parse(const QString &text);

    // Why a text typed into an amount input cannot be taken. Amounts typed by hand carry at most
    // two decimals, so every amount a window shows is the amount stored, and at most
    // MaxWholeDigits digits before the point.
    enum class InputProblem { None, Empty, NotAnAmount, TooManyDecimals, TooLarge };
    static InputProblem checkInput(const QString &text, int maxDecimals = 2);
    // The message for a problem, naming the limit where there is one; empty for None.
    static QString inputProblemText(InputProblem problem);
    // The largest amount that can be typed: 99,999,999,999,999.99.
    static Money maxInput();
    // Parses or returns zero.
    static Money parseOr(const QString &text);
    // A value as the database hands it back: a Money as it is; an integer as the storage keeps it
    // (ten-thousandths, or whole units from a decimal engine); a floating value computed by the
    // engine rounded to the ten-thousandth; text parsed. Nothing for NULL or what is no amount.
    static std::optional<Money> fromStored(const QVariant &value, MoneyStorage storage);

    constexpr qint64 raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    constexpr Money abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }
    // Only for charts and percentages on screen; never for stored or summed amounts.
    double toDouble() const { return double(m_raw) / Scale; }

    // Rounded to the cent, half away from zero.
    Money roundedToCents() const;

    // Plain decimal text with four decimals ("-1234.5000"), the exchange form for SQL numeric.
    QString toDecimalString() const;
    // Shortest exact decimal text ("1234.5", "-3", "0").
    QString toPlainString() const;

    // Display with a format as the windows use them:
    //   ",0.00;-,0.00"  grouped, two decimals, minus sign for negatives
    //   "0.00;-0.00"    ungrouped
    //   ",0.00;,0.00"   grouped, negatives shown without sign
    //   "0.00" / ",0.00" single-section forms (negatives keep their sign)
    // The part after ';' applies to negative values; an empty format means ",0.00;-,0.00".
    QString format(const QString &fmt = QStringLiteral(",0.00;-,0.00")) const;

    // "%10.2f"-style text of a ratio (percent) of this amount to a total: 100 * this / total,
    // rounded to two decimals, right-aligned to the given width. Empty when total is zero.
    QString percentOf(Money total, int width = 10) const;

    constexpr Money operator-() const { return fromRaw(-m_raw); }
    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Money operator*(qint64 n) const { return fromRaw(m_raw * n); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Money)

QDebug operator<<(QDebug dbg, Money m);
