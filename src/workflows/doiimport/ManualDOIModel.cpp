/*
 * Cleans and checks a typed DOI. trimSpaces strips Unicode space separators and tabs from both
 * ends, and clean then strips the four punctuation marks. validate accepts the result only when it
 * starts with "10." and sets the error text otherwise.
 */
#include "workflows/doiimport/ManualDOIModel.h"

#include <functional>

namespace veltrane {

namespace {

bool isSpace(QChar c)
{
    // Every space separator of Unicode lies in the Basic Multilingual Plane.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isPunctuation(QChar c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':';
}

QString trimmed(const QString &text, const std::function<bool(QChar)> &strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    // The loop stops at begin, so a text made only of stripped characters gives an empty string.
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString ManualDOIModel::invalidFormatText()
{
    return QStringLiteral("Format invalide. Un DOI commence par « 10. »");
}

QString ManualDOIModel::errorSpokenText() const
{
    return QStringLiteral("Erreur : ") + m_error;
}

bool ManualDOIModel::canSave() const
{
    return !trimSpaces(m_doi).isEmpty();
}

std::optional<QString> ManualDOIModel::validate()
{
    // Each strip runs once: "  10.1/x. " gives "10.1/x", but ". 10.1/x" keeps its inner space and
    // fails.
    const QString cleaned = clean(m_doi);
    if (cleaned.startsWith(QLatin1StringView("10.")))
        return cleaned;
    m_error = invalidFormatText();
    return std::nullopt;
}

QString ManualDOIModel::clean(const QString &text)
{
    return trimmed(trimSpaces(text), isPunctuation);
}

QString ManualDOIModel::trimSpaces(const QString &text)
{
    return trimmed(text, isSpace);
}

} // namespace veltrane
