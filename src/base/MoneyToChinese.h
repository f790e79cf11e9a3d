#pragma once
// Amounts in words as written on receipts and cheques ("人民币大写"): 壹贰叁肆伍陆柒捌玖零 with the
// units 拾佰仟万亿 and 元角分.
//
// The banking form is written: a leading ten reads "壹拾" (10.00 → "壹拾元整"); one "零" stands for
// every run of zeros between two non-zero digits of the yuan, also across 万 and 亿
// (100005 → "壹拾万零伍元整"); "零" follows "元" when the jiao is zero and the fen is not
// (1004.05 → "壹仟零肆元零伍分"); "整" closes an amount without fen (12.30 → "壹拾贰元叁角整");
// an amount under one yuan starts at its first non-zero unit (0.05 → "伍分"); zero reads "零元整";
// negative amounts are prefixed "负".

#include "Money.h"

#include <QString>

// The amount rounded to the fen (half away from zero). Every Money value is covered.
QString MoneyToChinese(Money amount);
// The amount given in fen; covers amounts up to 10^15 yuan and beyond (up to the range of qint64).
QString MoneyToChineseFen(qint64 fen);
