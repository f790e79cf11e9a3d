#pragma once
// The one reading of an amount a person wrote: typed into an amount input, read from a cell of an
// imported file, given on the command line. A figure is taken only when it reads exactly as it was
// meant; anything that would have to be rounded or guessed at is refused with the reason, never
// changed silently:
//   - optional sign, digits, an optional "." with at most two decimals ("1.500" has one);
//   - "," only as a thousands separator in its right places ("1,234,567.89"); "12,34" and
//     "1.234,56" use a decimal comma, "1,2345" groups wrongly;
//   - at most Money::MaxWholeDigits digits before the point (what the money columns hold).

#include "Money.h"

struct AmountRead {
    enum class Problem { None, Empty, NotAnAmount, TooManyDecimals, TooLarge, DecimalComma, Grouping };
    Problem problem = Problem::Empty;
    Money value;               // the amount when problem is None
    bool ok() const { return problem == Problem::None; }
    bool empty() const { return problem == Problem::Empty; }
    // The refusal, as every input path shows it; empty when read.
    QString message() const { return messageFor(problem); }
    static QString messageFor(Problem problem);
    // The same problem in Money's coarser terms (a misplaced comma is no amount).
    Money::InputProblem moneyProblem() const;
};

namespace AmountReader {
// Reads a written amount; maxDecimals is the decimals the input allows (two for every amount a
// person types or imports).
AmountRead read(const QString &text, int maxDecimals = 2);
}
