/*
 * Parses and formats the text forms that screens take and show: trimmed ids, typed dates and
 * displayed times, scanned by hand instead of with general-purpose parsers.
 */
#include "core/Text.h"

namespace quorvane {

QString TrimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 is trimmed, so tabs and full-width spaces stay; an all-space text gives an empty
    // result.
    while (begin < end && text.at(begin) == QLatin1Char(' ')) {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QDate DateFromText(const QString& text) {
    // Read digit by digit: a report reads a date of this form for every row it lists.
    qsizetype at = 0;
    // Reads at most `most` digits from `at` and fails on fewer than `least`. For "2024/3/05": year
    // 2024, then month 3, which stops at "/", then day 05, with at ending at the size.
    const auto number = [&text, &at](qsizetype least, qsizetype most, int* value) {
        const qsizetype start = at;
        *value = 0;
        while (at < text.size() && at - start < most && text[at] >= u'0' && text[at] <= u'9') {
            *value = *value * 10 + (text[at].unicode() - u'0');
            ++at;
        }
        return at - start >= least;
    };
    int year = 0;
    int month = 0;
    int day = 0;
    if (!number(4, 4, &year) || at >= text.size()) {
        return {};
    }
    const QChar separator = text[at++];
    if (separator != u'/' && separator != u'.' && separator != u'-') {
        return {};
    }
    if (!number(1, 2, &month) || at >= text.size() || text[at++] != separator ||
        !number(1, 2, &day) || at != text.size()) {
        return {};
    }
    // A day that does not exist, such as "2023/2/30", gives an invalid QDate.
    return QDate(year, month, day);
}

QString TimeText(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

}  // namespace quorvane
