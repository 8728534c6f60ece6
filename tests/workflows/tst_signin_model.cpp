// The sign-in panel's rules without any widget: the remembered address, starting and ending
// a sign-in, what is spoken.
#include "WindowsTestSupport.h"

#include "service/AccountStore.h"
#include "service/Preferences.h"
#include "workflows/signin/AuthModel.h"

#include <QtTest>

using namespace veltrane;

// Tests AuthModel with no widget. init removes the remembered address before each test, so a case
// sees a stored address only if it stores one itself.
class TestSigninModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::isolatePreferences(); }
    void init() { Preferences::store().remove(QLatin1String(Preferences::LastEmail)); }
    void rememberedEmail_data();
    void rememberedEmail();
    void beginNeedsBothFields_data();
    void beginNeedsBothFields();
    void failureAndSuccess();
};

// Only a non-empty text counts as a remembered address, and it moves the initial focus to the
// password field. An unset value, an empty string and a list all give an empty address with focus
// on the email field.
void TestSigninModel::rememberedEmail_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<AuthModel::Field>("focus");
    QTest::addRow("nothing stored") << QVariant() << QString() << AuthModel::Field::email;
    QTest::addRow("an address") << QVariant(QStringLiteral("demo@veltrane.test"))
                                << QStringLiteral("demo@veltrane.test")
                                << AuthModel::Field::password;
    QTest::addRow("an empty text") << QVariant(QString()) << QString() << AuthModel::Field::email;
    QTest::addRow("a list") << QVariant(QStringList{QStringLiteral("a")}) << QString()
                            << AuthModel::Field::email;
}

void TestSigninModel::rememberedEmail()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    QFETCH(AuthModel::Field, focus);
    // An invalid QVariant marks the row that stores nothing, so the key stays absent instead of
    // holding an invalid value.
    if (stored.isValid())
        Preferences::store().setValue(QLatin1String(Preferences::LastEmail), stored);
    const AuthModel model = AuthModel::remembered(AccountStore::shared());
    QCOMPARE(model.email(), expected);
    QCOMPARE(model.initialFocus(), focus);
    // Right after construction there is no password, so connecting is never possible, whatever was
    // remembered.
    QVERIFY(!model.canConnect());
}

// Each field only has to be non-empty: spaces alone count, and the address is not trimmed or
// lower-cased.
void TestSigninModel::beginNeedsBothFields_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("starts");
    QTest::addRow("no address") << QString() << QStringLiteral("x") << false;
    QTest::addRow("no password") << QStringLiteral("a@b.fr") << QString() << false;
    QTest::addRow("spaces count") << QStringLiteral(" ") << QStringLiteral(" ") << true;
    QTest::addRow("address kept as typed")
        << QStringLiteral(" A@B.fr ") << QStringLiteral("x") << true;
}

void TestSigninModel::beginNeedsBothFields()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, starts);
    AuthModel model(email, &AccountStore::shared());
    model.setPassword(password);
    QCOMPARE(model.canConnect(), starts);
    // begin reports whether it started. Once it has, the model is loading and canConnect turns
    // false, so a second begin cannot start while one runs.
    QCOMPARE(model.begin(), starts);
    QCOMPARE(model.loading(), starts);
    QVERIFY(!model.canConnect());
    const QVariant remembered = Preferences::store().value(QLatin1String(Preferences::LastEmail));
    // The address is stored only when a sign-in actually starts, and it is stored exactly as
    // typed, surrounding spaces included.
    QCOMPARE(remembered.isValid(), starts);
    if (starts)
        QCOMPARE(remembered.toString(), email);
}

void TestSigninModel::failureAndSuccess()
{
    AuthModel model(QStringLiteral("demo@veltrane.test"));
    model.setPassword(QStringLiteral("mauvais"));
    QCOMPARE(model.buttonTitle(), QStringLiteral("Se connecter"));
    QVERIFY(model.begin());
    // While loading, the button shows no text, and a screen reader hears "Connexion en cours"
    // instead.
    QCOMPARE(model.buttonTitle(), QString());
    QCOMPARE(model.buttonSpokenName(), QStringLiteral("Connexion en cours"));

    // A failure ends loading and shows the error. The spoken text puts "Erreur : " before the
    // message, and the typed password is kept so a retry can start at once.
    model.finishFailure(QStringLiteral("Erreur HTTP 502"));
    QVERIFY(model.showsError());
    QCOMPARE(model.errorSpokenText(), QStringLiteral("Erreur : Erreur HTTP 502"));
    QCOMPARE(model.password(), QStringLiteral("mauvais"));
    QVERIFY(model.canConnect());

    // A new attempt clears the error line while it runs.
    QVERIFY(model.begin());
    QVERIFY(!model.showsError());
    // Success ends loading and gives the spoken button name back its idle text.
    model.finishSuccess();
    QVERIFY(!model.loading());
    QCOMPARE(model.buttonSpokenName(), QStringLiteral("Se connecter"));
}

QTEST_MAIN(TestSigninModel)
#include "tst_signin_model.moc"
