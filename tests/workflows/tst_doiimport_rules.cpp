// The rules of the DOI import that need no network: the authors line and the year of the
// confirmation, the item the save sends, and the cleaning and check of a typed DOI.
#include "workflows/doiimport/DOIImportFlow.h"
#include "workflows/doiimport/DOIImportView.h"
#include "workflows/doiimport/ManualDOIModel.h"

#include <QJsonDocument>
#include <QtTest>

using namespace veltrane;

namespace {

// Turns a fixture into the optional object the flow functions take, where a null pointer means no
// item at all. A fixture that is not a JSON object aborts the run with the parse error, so a
// broken data row fails loudly instead of silently testing empty input.
std::optional<QJsonObject> item(const char *json)
{
    if (!json)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (!document.isObject())
        qFatal("bad fixture %s: %s", json, qPrintable(error.errorString()));
    return document.object();
}

} // namespace

class TestDOIImportRules : public QObject
{
    Q_OBJECT

private slots:
    void authors_data();
    void authors();
    void year_data();
    void year();
    void payload_data();
    void payload();
    void confirmationRows_data();
    void confirmationRows();
    void validate_data();
    void validate();
    void canSave_data();
    void canSave();
    void errorStaysWhileEditing();
};

void TestDOIImportRules::authors_data()
{
    QTest::addColumn<QByteArray>("csl"); // empty: no item at all
    QTest::addColumn<std::optional<QString>>("expected");
    using S = std::optional<QString>;
    // Every way the author key can be missing or malformed gives nullopt, meaning no Auteurs row.
    QTest::addRow("no item") << QByteArray() << S();
    QTest::addRow("no author key") << QByteArray(R"({"title":"T"})") << S();
    QTest::addRow("author not a list") << QByteArray(R"({"author":{"family":"F"}})") << S();
    QTest::addRow("empty list") << QByteArray(R"({"author":[]})") << S();
    // One element that is not an object spoils the whole list, which gives nullopt rather than a
    // partial line.
    QTest::addRow("one element not an object")
        << QByteArray(R"({"author":[{"family":"F"},"Dupont"]})") << S();
    // Family and given make "F, G", a literal is used as it is, and a given name alone is dropped.
    // The parts are joined with " ; ", so these three entries give "F, G ; L".
    QTest::addRow("family and given, literal, given only")
        << QByteArray(R"({"author":[{"family":"F","given":"G"},{"literal":"L"},{"given":"X"}]})")
        << S(QStringLiteral("F, G ; L"));
    // A family that is not text is ignored, and the literal name is used instead.
    QTest::addRow("family not text, literal text")
        << QByteArray(R"({"author":[{"family":12,"literal":"Consortium"}]})")
        << S(QStringLiteral("Consortium"));
    // A null given counts as absent, so no comma follows the family name.
    QTest::addRow("family without given")
        << QByteArray(R"({"author":[{"family":"Martin","given":null}]})")
        << S(QStringLiteral("Martin"));
    // Objects with no usable name give an empty string, not nullopt, which keeps an empty Auteurs
    // row as confirmationRows expects.
    QTest::addRow("no usable name")
        << QByteArray(R"({"author":[{"given":"A"},{}]})") << S(QString());
    // All seven names appear; the list is not cut short.
    QTest::addRow("every author listed")
        << QByteArray(R"({"author":[{"family":"A"},{"family":"B"},{"family":"C"},{"family":"D"},)"
                      R"({"family":"E"},{"family":"F"},{"family":"G"}]})")
        << S(QStringLiteral("A ; B ; C ; D ; E ; F ; G"));
}

void TestDOIImportRules::authors()
{
    QFETCH(QByteArray, csl);
    QFETCH(std::optional<QString>, expected);
    // An empty data value is mapped to nullptr, so item returns nullopt for the "no item" row.
    QCOMPARE(DOIImportFlow::cslAuthors(item(csl.isEmpty() ? nullptr : csl.constData())), expected);
}

void TestDOIImportRules::year_data()
{
    QTest::addColumn<QByteArray>("csl");
    QTest::addColumn<std::optional<QString>>("expected");
    using S = std::optional<QString>;
    QTest::addRow("no item") << QByteArray() << S();
    // The year comes from the first value of the first inner date-parts list, and both 2013 and
    // "2013" give "2013".
    QTest::addRow("number") << QByteArray(R"({"issued":{"date-parts":[[2013,5,2]]}})")
                            << S(QStringLiteral("2013"));
    QTest::addRow("text") << QByteArray(R"({"issued":{"date-parts":[["2013"]]}})")
                          << S(QStringLiteral("2013"));
    QTest::addRow("empty inner list") << QByteArray(R"({"issued":{"date-parts":[[]]}})") << S();
    QTest::addRow("empty outer list") << QByteArray(R"({"issued":{"date-parts":[]}})") << S();
    // The date parts must be a list of lists. A flat list, or any later element that is not a
    // list, gives no year.
    QTest::addRow("flat list") << QByteArray(R"({"issued":{"date-parts":[2013]}})") << S();
    QTest::addRow("second part not a list")
        << QByteArray(R"({"issued":{"date-parts":[[2013],5]}})") << S();
    QTest::addRow("issued not an object") << QByteArray(R"({"issued":"2013"})") << S();
    QTest::addRow("date-parts missing") << QByteArray(R"({"issued":{"raw":"2013"}})") << S();
    // Only the first range counts, so [[1999],[2001]] gives "1999".
    QTest::addRow("first of two ranges")
        << QByteArray(R"({"issued":{"date-parts":[[1999],[2001]]}})") << S(QStringLiteral("1999"));
    // A null year gives nullopt, not an empty string.
    QTest::addRow("null year") << QByteArray(R"({"issued":{"date-parts":[[null]]}})") << S();
}

void TestDOIImportRules::year()
{
    QFETCH(QByteArray, csl);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(DOIImportFlow::cslYear(item(csl.isEmpty() ? nullptr : csl.constData())), expected);
}

void TestDOIImportRules::payload_data()
{
    QTest::addColumn<QByteArray>("csl");
    QTest::addColumn<QByteArray>("expected");
    // With no item, the payload holds only DOI and id, both set to the given DOI, and type
    // article-journal.
    QTest::addRow("no item") << QByteArray()
                             << QByteArray(R"({"DOI":"10.1/x","id":"10.1/x",)"
                                           R"("type":"article-journal"})");
    // The DOI argument replaces the record's "10.9/other", type is forced, id copies the DOI, and
    // publisher and URL are dropped.
    QTest::addRow("full record, other keys dropped, type forced")
        << QByteArray(R"({"type":"book","DOI":"10.9/other","title":"T","container-title":"J",)"
                      R"("volume":"3","issue":"2","page":"1-9","publisher":"P","URL":"u",)"
                      R"("issued":{"date-parts":[[2020,1]]},"author":[{"family":"F"}]})")
        << QByteArray(R"({"DOI":"10.1/x","author":[{"family":"F"}],"container-title":"J",)"
                      R"("id":"10.1/x","issue":"2","issued":{"date-parts":[[2020,1]]},)"
                      R"("page":"1-9","title":"T","type":"article-journal","volume":"3"})");
    // Title, container, volume and page are sent only as strings; a list, a number or null drops
    // the key.
    QTest::addRow("lists and numbers where text is expected are not sent")
        << QByteArray(R"({"title":["T"],"container-title":["J"],"volume":3,"page":null})")
        << QByteArray(R"({"DOI":"10.1/x","id":"10.1/x","type":"article-journal"})");
    // Issued and author are copied whatever their shape, null included.
    QTest::addRow("dates and names of any shape go as they are")
        << QByteArray(R"({"issued":"2020","author":null})")
        << QByteArray(R"({"DOI":"10.1/x","author":null,"id":"10.1/x","issued":"2020",)"
                      R"("type":"article-journal"})");
}

void TestDOIImportRules::payload()
{
    QFETCH(QByteArray, csl);
    QFETCH(QByteArray, expected);
    const QString sent = DOIImportFlow::savePayload(
        QStringLiteral("10.1/x"), item(csl.isEmpty() ? nullptr : csl.constData()));
    // Compact: no space nor line break outside the values.
    QVERIFY(!sent.contains(QLatin1Char('\n')));
    // Comparing as objects first makes a mismatch report by key. The byte comparison then also
    // fixes key order and compact form, since QJsonObject keeps keys sorted.
    QCOMPARE(QJsonDocument::fromJson(sent.toUtf8()).object(),
             QJsonDocument::fromJson(expected).object());
    QCOMPARE(sent.toUtf8(), QJsonDocument::fromJson(expected).toJson(QJsonDocument::Compact));
}

void TestDOIImportRules::confirmationRows_data()
{
    using Row = DOIImportView::Row;
    QTest::addColumn<QByteArray>("csl");
    QTest::addColumn<QList<Row>>("expected");
    const QString doi = QStringLiteral("10.1/x");
    // A title given as a list makes no Titre row; the DOI row is always present and always last.
    QTest::addRow("DOI alone") << QByteArray(R"({"title":["T"]})")
                               << QList<Row>{{QStringLiteral("DOI"), doi}};
    // The rows come in a fixed order, Titre, Auteurs, Revue, Année, DOI, whatever the key order in
    // the record.
    QTest::addRow("every row")
        << QByteArray(R"({"title":"T","author":[{"family":"F"}],"container-title":"J",)"
                      R"("issued":{"date-parts":[[2001]]}})")
        << QList<Row>{{QStringLiteral("Titre"), QStringLiteral("T")},
                      {QStringLiteral("Auteurs"), QStringLiteral("F")},
                      {QStringLiteral("Revue"), QStringLiteral("J")},
                      {QStringLiteral("Année"), QStringLiteral("2001")},
                      {QStringLiteral("DOI"), doi}};
    // Only a given name yields an empty authors text rather than nullopt, so the Auteurs row stays
    // with no value.
    QTest::addRow("empty authors line kept")
        << QByteArray(R"({"author":[{"given":"G"}]})")
        << QList<Row>{{QStringLiteral("Auteurs"), QString()}, {QStringLiteral("DOI"), doi}};
}

void TestDOIImportRules::confirmationRows()
{
    QFETCH(QByteArray, csl);
    QFETCH(QList<DOIImportView::Row>, expected);
    // Every row here has a fixture, so item never returns nullopt in this test.
    const DOIImportFlow::Confirmation confirmation{
        QStringLiteral("10.1/x"), item(csl.constData()), {}, {}, false};
    QCOMPARE(DOIImportView::rows(DOIImportView::contentOf(confirmation)), expected);
}

void TestDOIImportRules::validate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("handedOn"); // none: refused with the message
    using S = std::optional<QString>;
    // Cleaning strips tabs, no-break, em and ideographic spaces, and runs of . , ; : from both
    // ends.
    QTest::addRow("spaces and final full stop")
        << QStringLiteral("  10.1038/nature12345. ") << S(QStringLiteral("10.1038/nature12345"));
    QTest::addRow("tab and no-break spaces")
        << QStringLiteral("\t\u00A010.1038/nature12345\u2003\u3000")
        << S(QStringLiteral("10.1038/nature12345"));
    QTest::addRow("final semicolon")
        << QStringLiteral("10.1/abc;") << S(QStringLiteral("10.1/abc"));
    QTest::addRow("leading colon") << QStringLiteral(":10.1/abc") << S(QStringLiteral("10.1/abc"));
    QTest::addRow("run of punctuation")
        << QStringLiteral(".,;:10.1/abc:;,.") << S(QStringLiteral("10.1/abc"));
    // The full stop goes but the space before it stays, so the handed-on text keeps a trailing
    // space.
    QTest::addRow("space then full stop keeps the space")
        << QStringLiteral("10.1/abc .") << S(QStringLiteral("10.1/abc "));
    // A line break is not among the stripped characters, and the text still starts with "10.", so
    // it is accepted as typed.
    QTest::addRow("line break is not a space")
        << QStringLiteral("10.1/abc\n") << S(QStringLiteral("10.1/abc\n"));
    // "10." loses its final full stop in cleaning, leaving "10", which does not start with "10."
    // and is refused. "10.1" is kept whole.
    QTest::addRow("10. alone") << QStringLiteral("10.") << S();
    QTest::addRow("10.1") << QStringLiteral("10.1") << S(QStringLiteral("10.1"));
    // A resolver address, a doi: label or an upper-case word in front stops the text from starting
    // with "10.", so each is refused.
    QTest::addRow("resolver address")
        << QStringLiteral("https://doi.org/10.1038/nature12345") << S();
    QTest::addRow("doi label") << QStringLiteral("doi:10.1038/nature12345") << S();
    QTest::addRow("upper-case prefix is not 10.") << QStringLiteral("DOI 10.1/x") << S();
    QTest::addRow("empty") << QString() << S();
    QTest::addRow("spaces only") << QStringLiteral("   ") << S();
    // ".," cleans to nothing and is refused, although canSave accepts it.
    QTest::addRow("punctuation only") << QStringLiteral(".,") << S();
}

void TestDOIImportRules::validate()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, handedOn);
    ManualDOIModel model;
    model.setDoi(typed);
    QCOMPARE(model.validate(), handedOn);
    QCOMPARE(model.doi(), typed); // the field is never rewritten
    // The error text is set only when the check refuses the input.
    QCOMPARE(model.error(), handedOn ? QString() : ManualDOIModel::invalidFormatText());
    if (!handedOn)
        QCOMPARE(model.errorSpokenText(),
                 QStringLiteral("Erreur : Format invalide. Un DOI commence par « 10. »"));
}

void TestDOIImportRules::canSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addRow("empty") << QString() << false;
    // Save stays disabled only for empty or whitespace-only text. A line break counts as content
    // here, and so does punctuation that validate will later refuse.
    QTest::addRow("spaces and tab") << QStringLiteral(" \t\u00A0") << false;
    QTest::addRow("line break") << QStringLiteral("\n") << true;
    QTest::addRow("punctuation") << QStringLiteral(".,") << true;
    QTest::addRow("DOI") << QStringLiteral("10.1/x") << true;
}

void TestDOIImportRules::canSave()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    ManualDOIModel model;
    model.setDoi(typed);
    QCOMPARE(model.canSave(), enabled);
}

void TestDOIImportRules::errorStaysWhileEditing()
{
    ManualDOIModel model;
    model.setDoi(QStringLiteral("doi:10.1/x"));
    QVERIFY(!model.validate());
    model.setDoi(QStringLiteral("10.1/x"));
    // The error stays up after editing to a valid DOI until validate runs again.
    QVERIFY(model.showsError());
    // A DOI handed on leaves the line as it was: the panel goes away anyway.
    QCOMPARE(model.validate(), std::optional<QString>(QStringLiteral("10.1/x")));
    // Even after a successful check, the earlier message is still stored.
    QCOMPARE(model.error(), ManualDOIModel::invalidFormatText());
}

QTEST_MAIN(TestDOIImportRules)
#include "tst_doiimport_rules.moc"
