#pragma once

#include <QString>

#include <optional>

namespace veltrane {

// The manual DOI entry apart from its widgets: the field's text, the error line and the
// cleaning and check of the DOI.
class ManualDOIModel
{
public:
    static QString invalidFormatText();

    const QString &doi() const { return m_doi; }
    // Editing the field never clears the error line.
    void setDoi(const QString &doi) { m_doi = doi; }
    const QString &error() const { return m_error; }
    bool showsError() const { return !m_error.isEmpty(); }
    QString errorSpokenText() const;

    // "Enregistrer" and the window's Return act only on a field with more than spaces.
    bool canSave() const;
    // The cleaned DOI to hand on, or nothing with the error line set. The field's own text is
    // left as it is, and a valid DOI leaves an earlier error line in place.
    std::optional<QString> validate();

    // Spaces (Unicode space separators and tab, not line breaks) off both ends, then any run
    // of ". , ; :" off both ends, one pass each.
    static QString clean(const QString &text);
    static QString trimSpaces(const QString &text);

private:
    QString m_doi;
    QString m_error;
};

} // namespace veltrane
