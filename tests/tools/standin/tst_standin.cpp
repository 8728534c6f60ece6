#include "StandinHarness.h"
#include "StandinTestData.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace standin_test;

class TestStandin : public QObject
{
    Q_OBJECT
private slots:
    void signIn_data();
    void signIn();
    void sessionInformation();
    void referenceLifecycle();
    void referenceIdentifiers_data();
    void referenceIdentifiers();
    void dataDirKeepsStateAcrossRuns();
};

void TestStandin::signIn_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("name"); // empty: refused

    const QByteArray formType = "application/x-www-form-urlencoded";
    QTest::addRow("demo") << QByteArray("email=demo%40veltrane.test&password=veltrane") << formType
                          << "Camille Martin";
    // E-mails match without regard to case, and an unescaped at sign is accepted as well as %40.
    QTest::addRow("e-mail in another case, raw at sign")
        << QByteArray("email=Demo@Veltrane.TEST&password=veltrane") << formType << "Camille Martin";
    // This account comes from the --account flag in signIn(); its password holds a plus and a
    // space, and hex escapes decode in lower case as well as upper.
    QTest::addRow("added account, lower-case escapes")
        << QByteArray("email=l%c3%a9a%40example.org&password=p%2Bw%20d") << formType
        << "Léa Dubois";
    // A bare plus in the body is kept as a plus rather than read as a space, so "p+w%20d" still
    // matches.
    QTest::addRow("bare plus stays a plus")
        << QByteArray("email=l%C3%A9a%40example.org&password=p+w%20d") << formType << "Léa Dubois";
    // Here the plus is sent as %20, giving "p w d", which differs from the stored password and is
    // refused.
    QTest::addRow("space is not a plus")
        << QByteArray("email=l%C3%A9a%40example.org&password=p%20w%20d") << formType << "";
    QTest::addRow("wrong password")
        << QByteArray("email=demo%40veltrane.test&password=Veltrane") << formType << "";
    QTest::addRow("unknown e-mail")
        << QByteArray("email=nobody%40veltrane.test&password=veltrane") << formType << "";
    QTest::addRow("no password") << QByteArray("email=demo%40veltrane.test") << formType << "";
    // The same pairs sent as text/plain are refused, so the body is read as a form only when it is
    // declared as one.
    QTest::addRow("not a form body") << QByteArray("email=demo%40veltrane.test&password=veltrane")
                                     << QByteArray("text/plain") << "";
}

void TestStandin::signIn()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, name);
    StandinHarness standin;
    // The flag takes EMAIL:PASSWORD:NAME and adds a second account next to the built-in one.
    QVERIFY2(standin.start({"--account", "léa@example.org:p+w d:Léa Dubois"}),
             qPrintable(standin.lastError()));
    const auto reply = standin.post(Login, body, contentType);
    // Refusals also answer 200; success or failure is carried only by the OK field.
    QCOMPARE(reply.status, 200);
    const QJsonObject json = reply.json();
    if (name.isEmpty()) {
        QCOMPARE(json.value("OK"), QJsonValue(false));
        QVERIFY(json.value("MSG").isString() && !json.value("MSG").toString().isEmpty());
        QVERIFY(!json.contains("sessionCon"));
        return;
    }
    QCOMPARE(json.value("OK"), QJsonValue(true));
    QCOMPARE(json.value("prenomNom").toString(), name);
    // The session token must be at least 16 characters long.
    QVERIFY(json.value("sessionCon").toString().size() >= 16);
    QVERIFY(json.value("nbReferences").isDouble());
    QVERIFY(json.value("nbDovadagraphies").isDouble());
    // Every sign-in opens its own session.
    QVERIFY(standin.post(Login, body, contentType).json().value("sessionCon") !=
            json.value("sessionCon"));
}

void TestStandin::sessionInformation()
{
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    const QString token = standin.signIn();
    QVERIFY(!token.isEmpty());

    // Only the token is sent; the body is built by hand because withToken would put an ampersand
    // in front.
    const QJsonObject info = standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
    QCOMPARE(info.value("OK"), QJsonValue(true));
    QCOMPARE(info.value("prenomNom").toString(), QStringLiteral("Camille Martin"));
    QCOMPARE(info.value("nbReferences"), QJsonValue(1)); // the demo account's saved reference
    const QJsonArray groups = info.value("groupes").toArray();
    const QJsonArray dovadas = info.value("dovadagraphies").toArray();
    // nbDovadagraphies must equal the length of the returned array, while the group count is only
    // bounded below.
    QCOMPARE(info.value("nbDovadagraphies"), QJsonValue(dovadas.size()));
    // At least two groups are needed because referenceLifecycle takes the second one.
    QVERIFY(groups.size() >= 2);
    QVERIFY(dovadas.size() >= 2);
    for (const QJsonValue &group : groups) {
        QVERIFY(group.toObject().value("IdGp").isDouble());
        QVERIFY(!group.toObject().value("Titre").toString().isEmpty());
    }
    for (const QJsonValue &dovada : dovadas) {
        QVERIFY(!dovada.toObject().value("IdBi").toString().isEmpty());
        QVERIFY(!dovada.toObject().value("Titre").toString().isEmpty());
    }

    // An unknown or missing token: a failure flag, and none of the arrays.
    for (const QByteArray &body :
         {QByteArray("_vtSC=0123456789abcdef"), QByteArray("_vtSC="), QByteArray()}) {
        // The three bodies are a well-formed but unknown token, an empty token and no body at all.
        const QJsonObject expired = standin.post(InfoLogin, body).json();
        QCOMPARE(expired.value("OK"), QJsonValue(false));
        QVERIFY(!expired.value("MSG").toString().isEmpty());
        QVERIFY(!expired.contains("groupes") && !expired.contains("dovadagraphies"));
        QVERIFY(!expired.contains("prenomNom"));
    }
}

void TestStandin::referenceLifecycle()
{
    StandinHarness standin;
    // The extra account is used below to show that one account's references cannot be reached from
    // another account's session.
    QVERIFY2(standin.start({"--account", "autre@veltrane.test:secret:Autre Compte"}),
             qPrintable(standin.lastError()));
    const QString token = standin.signIn();
    const QJsonObject info = standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
    // IdGp arrives as a JSON number and is turned back into decimal text for the form field; IdBi
    // is already a string.
    const QString groupId =
        QString::number(info.value("groupes").toArray().at(1).toObject().value("IdGp").toInteger());
    const QString dovadaId =
        info.value("dovadagraphies").toArray().at(0).toObject().value("IdBi").toString();
    // form percent-encodes the raw JSON, so the braces, quotes and colon reach the server escaped.
    const QByteArray doiQuery = form("Reference", R"({"DOI":"10.1000/vt.2021.001"})");

    // Before any save, this account holds no reference with this DOI.
    QCOMPARE(standin.post(Doublon, withToken(doiQuery, token)).json().value("existe"),
             QJsonValue(false));

    const QJsonObject csl = QJsonDocument::fromJson(fixture("crossref/martin-2021.json")).object();
    const QJsonObject saved = standin.post(Ajout, withToken(referencePayload(csl), token)).json();
    QCOMPARE(saved.value("OK"), QJsonValue(true));
    QCOMPARE(saved.value("DOUBLON"), QJsonValue(false));
    // The identifier is the first author's family name, the year and a letter, and the letter is a
    // because this is the account's first save for that name and year.
    QCOMPARE(saved.value("IDENT").toString(), QStringLiteral("Martin2021a"));
    QVERIFY(saved.value("ID").isDouble());
    // The numeric ID is kept for the duplicate check and for the group, line and note calls below.
    const qint64 id = saved.value("ID").toInteger();

    // The DOI is now known, in any case; saving it again is refused as a duplicate.
    const QJsonObject existing =
        standin
            .post(Doublon, withToken(form("Reference", R"({"DOI":"10.1000/VT.2021.001"})"), token))
            .json();
    // The DOI sent here differs from the saved one only in letter case, yet it is found, and its
    // IdRef is the ID returned by the save.
    QCOMPARE(existing.value("existe"), QJsonValue(true));
    QCOMPARE(existing.value("IdRef").toInteger(), id);
    const QJsonObject again = standin.post(Ajout, withToken(referencePayload(csl), token)).json();
    QCOMPARE(again.value("OK"), QJsonValue(false));
    QCOMPARE(again.value("DOUBLON"), QJsonValue(true));
    QVERIFY(!again.value("MSG").toString().isEmpty());

    // Counts follow the saved references.
    const QJsonObject after = standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
    // Only the first save is counted, so the total rises by exactly one despite the refused second
    // save.
    QCOMPARE(after.value("nbReferences").toInteger(), info.value("nbReferences").toInteger() + 1);

    const QByteArray idPair = "IdRef=" + QByteArray::number(id);
    QCOMPARE(standin.post(Groupe, withToken(idPair + "&IdGps=" + groupId.toUtf8(), token))
                 .json()
                 .value("OK"),
             QJsonValue(true));
    // An IdGps value that is not one of the account's groups is refused.
    QCOMPARE(standin.post(Groupe, withToken(idPair + "&IdGps=999999", token)).json().value("OK"),
             QJsonValue(false));
    const QJsonObject line =
        standin.post(Dovada, withToken(idPair + "&IdBi=" + dovadaId.toUtf8(), token)).json();
    QCOMPARE(line.value("OK"), QJsonValue(true));
    QVERIFY(line.value("IdBiL").isDouble());
    // An IdRef that this account never saved is refused, even with a valid IdBi.
    QCOMPARE(standin.post(Dovada, withToken("IdRef=424242&IdBi=" + dovadaId.toUtf8(), token))
                 .json()
                 .value("OK"),
             QJsonValue(false));

    // %C3%A9 and %c3%a9 each give one accented letter, the bare plus stays a plus, %2B gives a
    // plus, %20 a space, %3D an equals sign, %26 an ampersand and %25 a percent sign, and zz stays
    // as text, which gives the expected note.
    const QJsonObject note =
        standin.post(Note, withToken(idPair + "&Note=%C3%A9t%c3%a9+1%2B1%20%3D%202%26%25zz", token))
            .json();
    QCOMPARE(note.value("OK"), QJsonValue(true));
    QCOMPARE(note.value("Note").toString(), QStringLiteral("été+1+1 = 2&%zz"));
    // An empty Note field is accepted and echoed back as an empty string.
    QCOMPARE(
        standin.post(Note, withToken(idPair + "&Note=", token)).json().value("Note").toString(),
        QString());

    // Without a session, and from another account, the reference is out of reach.
    for (const QByteArray &body : {idPair + "&Note=x", withToken(idPair + "&Note=x", "nope")})
        QCOMPARE(standin.post(Note, body).json().value("OK"), QJsonValue(false));
    // This session belongs to the extra account: it sees no reference with the first account's DOI
    // and cannot change the note.
    const QString other = standin.signIn("autre@veltrane.test", "secret");
    QCOMPARE(standin.post(Doublon, withToken(doiQuery, other)).json().value("existe"),
             QJsonValue(false));
    QCOMPARE(standin.post(Note, withToken(idPair + "&Note=x", other)).json().value("OK"),
             QJsonValue(false));

    // A save that is not one JSON object is refused, and nothing is counted.
    const QJsonObject wrapped =
        standin.post(Ajout, withToken(form("Reference", "[{}]"), token)).json();
    // The save is refused because the payload is an array that holds an object, not an object
    // itself.
    QCOMPARE(wrapped.value("OK"), QJsonValue(false));
    // The count still equals the one taken after the first save, so the refused save stored
    // nothing.
    QCOMPARE(standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json().value("nbReferences"),
             after.value("nbReferences"));
}

void TestStandin::referenceIdentifiers_data()
{
    QTest::addColumn<QJsonArray>("authors");
    QTest::addColumn<QJsonValue>("year");
    QTest::addColumn<QStringList>("idents"); // for three saves of such references

    // Builds a CSL author with the given family name and a fixed initial.
    const auto person = [](const char *family) {
        return QJsonObject{{"family", family}, {"given", "A."}};
    };
    QTest::addRow("family and year") << QJsonArray{person("Martin")} << QJsonValue(2021)
                                     << QStringList{"Martin2021b", "Martin2021c", "Martin2021d"};
    // Accents are stripped from the family name and the hyphen is dropped.
    QTest::addRow("accents and hyphen folded")
        << QJsonArray{person("Dupré-Lévêque")} << QJsonValue(2019)
        << QStringList{"DupreLeveque2019a", "DupreLeveque2019b", "DupreLeveque2019c"};
    // A literal name is used with its space removed, and with no year an sd stands where the year
    // would be.
    QTest::addRow("literal name, no year")
        << QJsonArray{QJsonObject{{"literal", "Collectif Dovada"}}} << QJsonValue()
        << QStringList{"CollectifDovadasda", "CollectifDovadasdb", "CollectifDovadasdc"};
    // With an empty author list, a fixed Anonyme name is used.
    QTest::addRow("no author") << QJsonArray{} << QJsonValue(2020)
                               << QStringList{"Anonyme2020a", "Anonyme2020b", "Anonyme2020c"};
}

void TestStandin::referenceIdentifiers()
{
    QFETCH(QJsonArray, authors);
    QFETCH(QJsonValue, year);
    QFETCH(QStringList, idents);
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    // The default start has only the built-in account, so this token belongs to it.
    const QString token = standin.signIn();
    // One Martin 2021 is saved first in every row, so the Martin row continues at "b".
    QVERIFY(
        standin
            .post(Ajout, withToken(referencePayload(cslItem(
                                       "10.9/first", {QJsonObject{{"family", "Martin"}}}, 2021)),
                                   token))
            .json()
            .value("OK")
            .toBool());
    for (int i = 0; i < idents.size(); ++i) {
        // Each save gets its own DOI so that none is refused as a duplicate, and the letter
        // advances with each save of the same name and year, as in 2019a, 2019b, 2019c for the
        // accented row.
        const QJsonObject csl = cslItem(QStringLiteral("10.9/x%1").arg(i), authors, year);
        QCOMPARE(standin.post(Ajout, withToken(referencePayload(csl), token))
                     .json()
                     .value("IDENT")
                     .toString(),
                 idents[i]);
    }
}

void TestStandin::dataDirKeepsStateAcrossRuns()
{
    QTemporaryDir dir;
    // The state goes in a subdirectory that the fresh temporary directory does not yet contain.
    const QStringList arguments{"--data-dir", dir.filePath("state"), "--account",
                                "autre@veltrane.test:secret:Autre Compte"};
    const QJsonObject csl = QJsonDocument::fromJson(fixture("crossref/martin-2021.json")).object();
    QString token;
    {
        StandinHarness first;
        QVERIFY2(first.start(arguments), qPrintable(first.lastError()));
        // Signs in with the built-in account; this token is reused unchanged in the second run.
        token = first.signIn();
        QCOMPARE(first.post(Ajout, withToken(referencePayload(csl), token))
                     .json()
                     .value("IDENT")
                     .toString(),
                 QStringLiteral("Martin2021a"));
        // This sign-in, and the same one in the second run, shows that the repeated --account flag
        // is accepted on a run that loads saved state, and that the account can still sign in.
        QVERIFY(!first.signIn("autre@veltrane.test", "secret").isEmpty());
    }
    // The state file may be read and written by its owner only, with no group or other bits set.
    QVERIFY(QFileInfo(dir.filePath("state/standin-state.json")).permissions() ==
            (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
             QFileDevice::WriteUser));
    {
        // The same flags again, the same session, the saved reference and its identifier sequence.
        StandinHarness second;
        QVERIFY2(second.start(arguments), qPrintable(second.lastError()));
        // The token from the first run is still a valid session after the restart.
        const QJsonObject info = second.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
        QCOMPARE(info.value("OK"), QJsonValue(true));
        // Two references are counted: the built-in account's saved one and the one added in the
        // first run.
        QCOMPARE(info.value("nbReferences"), QJsonValue(2));
        // The reference saved in the first run is still refused as a duplicate.
        QCOMPARE(
            second.post(Ajout, withToken(referencePayload(csl), token)).json().value("DOUBLON"),
            QJsonValue(true));
        QJsonObject other = csl;
        // Only the DOI changes, so the saved identifier sequence continues at b instead of
        // starting again at a.
        other.insert("DOI", "10.1000/vt.2021.002");
        QCOMPARE(second.post(Ajout, withToken(referencePayload(other), token))
                     .json()
                     .value("IDENT")
                     .toString(),
                 QStringLiteral("Martin2021b"));
        QVERIFY(!second.signIn("autre@veltrane.test", "secret").isEmpty());
    }

    // A state file that cannot be read stops the start rather than being replaced.
    QFile file(dir.filePath("state/standin-state.json"));
    // Overwrites the state with text that is not valid JSON.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("{broken") > 0);
    file.close();
    StandinHarness broken;
    QVERIFY(!broken.start(arguments));
    // start() can return false before the process has exited, so the test waits for it to stop and
    // only then reads its exit code.
    QTRY_COMPARE_WITH_TIMEOUT(broken.process().state(), QProcess::NotRunning, 20000);
    QCOMPARE(broken.process().exitCode(), 2);
    QVERIFY(broken.lastError().contains("not a state file"));
    // The unreadable file is left exactly as it was.
    QCOMPARE(readFile(file.fileName()), QByteArray("{broken"));
}

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
