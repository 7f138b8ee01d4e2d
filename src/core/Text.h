#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quorvane {

// The text with the spaces at both ends removed; other white space is kept, as typed. Ids and
// passwords are taken this way wherever they are typed.
QString TrimSpaces(const QString& text);

// A date as a clerk types it in a date field: four-digit year first, month and day with one or
// two digits, separated by "/", "-" or "." (the same separator twice), e.g. "2024/03/05",
// "2024/3/5", "2024-3-5". An invalid date for any other text or a day that does not exist.
QDate DateFromText(const QString& text);

// A time as the screens and grids show it: "yyyy/MM/dd HH:mm:ss"; empty for no time.
QString TimeText(const QDateTime& time);

}  // namespace quorvane
