#pragma once

// Paths, fixtures and request bodies shared by the stand-in tests.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace standin_test {

inline const QString Login = QStringLiteral("/Ajax/Login.php");
inline const QString InfoLogin = QStringLiteral("/Ajax/InfoLogin.php");
inline const QString Doublon = QStringLiteral("/Ajax/VTReferenceDoublon.php");
inline const QString Ajout = QStringLiteral("/Ajax/VTReferenceAjout.php");
inline const QString Groupe = QStringLiteral("/Ajax/VTGroupeLigneAjout.php");
inline const QString Dovada = QStringLiteral("/Ajax/VTDovadaLigneAjout.php");
inline const QString Note = QStringLiteral("/Ajax/VTReferenceNoteMaj.php");

// The DOI goes in unescaped, so "10.1000/x" yields "/works/10.1000/x/transform/..." with its slash
// intact.
inline QString crossrefPath(const QString &doi)
{
    return QStringLiteral("/works/%1/transform/application/vnd.citationstyles.csl+json").arg(doi);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray form(const QByteArray &name, const QByteArray &value)
{
    // Spaces become %20 and a plus becomes %2B, so form("Note", "a+b c") gives "Note=a%2Bb%20c".
    return name + '=' + QUrl::toPercentEncoding(value);
}

inline QByteArray withToken(const QByteArray &pairs, const QString &token)
{
    // The token is appended as raw UTF-8, without percent-encoding.
    return pairs + "&_vtSC=" + token.toUtf8();
}

inline QByteArray referencePayload(const QJsonObject &csl)
{
    return form("Reference", QJsonDocument(csl).toJson(QJsonDocument::Compact));
}

inline QJsonObject cslItem(const QString &doi, const QJsonArray &authors, const QJsonValue &year)
{
    QJsonObject csl{
        {"type", "article-journal"}, {"DOI", doi}, {"title", "Titre"}, {"author", authors}};
    // A null year leaves "issued" out; 2021 gives {"date-parts":[[2021]]}.
    if (!year.isNull())
        csl.insert("issued", QJsonObject{{"date-parts", QJsonArray{QJsonArray{year}}}});
    return csl;
}

inline QByteArray fixture(const QString &name)
{
    return readFile(QStringLiteral(VELTRANE_TEST_DATA "/../../../tools/standin/fixtures/") + name);
}

} // namespace standin_test
