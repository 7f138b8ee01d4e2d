#pragma once

#include <QString>

namespace quorvane {

// Voucher serials (序號) are whole numbers 1 … 9,999,999,999, shown with 10 digits.
constexpr qint64 kLargestSerial = 9'999'999'999;

// A serial as the program's texts show it: 10 digits, zero-filled ("0000000501").
QString SerialText(qint64 serial);

// A voucher serial as typed: spaces around it are ignored; a sign and a decimal part are read
// so that the clerk is told exactly what is wrong with them. Nothing is rounded.
enum class SerialProblem { None, NotNumeric, Fraction, BelowOne, TooLarge };
struct SerialValue {
    SerialProblem problem = SerialProblem::NotNumeric;
    qint64 value = 0;  // the serial when problem is None
};
SerialValue ParseSerial(const QString& text);

}  // namespace quorvane
