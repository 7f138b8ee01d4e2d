/*
 * Formats voucher serials as ten-digit, zero-filled text and reads a typed serial into a value or
 * the one problem that stops it. The parse is done by hand instead of a plain integer conversion,
 * so that a sign or a decimal part is recognised and reported as such rather than as text that is
 * not a number.
 */
#include "db/Serials.h"

namespace quorvane {

QString SerialText(qint64 serial) {
    // A field width of 10 with '0' as the fill gives 501 as "0000000501".
    return QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'));
}

SerialValue ParseSerial(const QString& text) {
    const QString trimmed = text.trimmed();
    SerialValue result;
    int at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == u'-' || trimmed[at] == u'+')) {
        negative = trimmed[at] == u'-';
        ++at;
    }
    QString whole;
    while (at < trimmed.size() && trimmed[at] >= u'0' && trimmed[at] <= u'9') {
        whole += trimmed[at++];
    }
    QString fraction;
    if (at < trimmed.size() && trimmed[at] == u'.') {
        ++at;
        while (at < trimmed.size() && trimmed[at] >= u'0' && trimmed[at] <= u'9') {
            fraction += trimmed[at++];
        }
    }
    // The scan stops at the first character that is not part of a number, so leftover text, or a
    // lone "." or sign, means not numeric.
    if (at != trimmed.size() || (whole.isEmpty() && fraction.isEmpty())) {
        return result;  // not a number
    }
    // Leading zeros go first, so "0000012345" counts as five digits and "000" becomes empty, which
    // then reads as below one.
    while (whole.startsWith(u'0')) {
        whole.remove(0, 1);
    }
    // A fraction is checked before the sign: "-1.5" reports Fraction, while "12.000" is accepted
    // as 12.
    if (fraction.count(u'0') != fraction.size()) {
        result.problem = SerialProblem::Fraction;
    } else if (negative || whole.isEmpty()) {
        result.problem = SerialProblem::BelowOne;
    } else if (whole.size() > 10 || whole.toLongLong() > kLargestSerial) {
        result.problem = SerialProblem::TooLarge;
    } else {
        result.problem = SerialProblem::None;
        result.value = whole.toLongLong();
    }
    return result;
}

}  // namespace quorvane
