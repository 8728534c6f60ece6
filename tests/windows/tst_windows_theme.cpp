// The shared look: contrast of the palette, the focused field border, the logo.
#include "windows/Contrast.h"
#include "windows/Screenshot.h"
#include "windows/Theme.h"
#include "windows/VeltraLogo.h"
#include "windows/VeltraTextFieldStyle.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltrane;

class TestWindowsTheme : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data();
    void contrastRatio();
    void textRolesMeetAA_data();
    void textRolesMeetAA();
    void fieldBordersStandOut_data();
    void fieldBordersStandOut();
    void focusedFieldShowsItsBorder();
    void logoRenders();
    void panelRendersToPng();
};

// The expected ratios follow (L1 + 0.05) / (L2 + 0.05) over relative luminance, lighter first:
// black on white is 1.05 / 0.05 = 21, equal colours give 1, and the order of the two colours does
// not matter.
void TestWindowsTheme::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    QTest::addRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::addRow("white on black, same ratio") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::addRow("same colour") << QColor("#3366cc") << QColor("#3366cc") << 1.0;
    // #777777 is the classic grey that just misses AA on white.
    QTest::addRow("mid grey on white") << QColor("#777777") << QColor(Qt::white) << 4.478;
    QTest::addRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
}

void TestWindowsTheme::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    // A tolerance of 0.005 lets three-decimal expectations such as 4.478 pass; the actual ratio is
    // printed on failure.
    QVERIFY2(qAbs(veltrane::contrastRatio(a, b) - expected) < 0.005,
             qPrintable(QString::number(veltrane::contrastRatio(a, b))));
}

// Crosses five text roles with two backgrounds for ten rows named text on background. It then adds
// five fixed pairs: button text on three accent states, error on its tint, and disabled text on
// its background.
void TestWindowsTheme::textRolesMeetAA_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    const QList<std::pair<const char *, QColor>> texts{
        {"text", Theme::Color::text()},           {"secondary", Theme::Color::secondary()},
        {"error", Theme::Color::error()},         {"success", Theme::Color::success()},
        {"duplicate", Theme::Color::duplicate()},
    };
    const QList<std::pair<const char *, QColor>> backgrounds{
        {"panel", Theme::Color::panelBackground()},
        {"field", Theme::Field::background()},
    };
    for (const auto &[textName, text] : texts)
        for (const auto &[backgroundName, background] : backgrounds)
            QTest::addRow("%s on %s", textName, backgroundName) << text << background;
    QTest::addRow("button text on accent") << Theme::Color::onAccent() << Theme::Color::accent();
    QTest::addRow("button text on hovered accent")
        << Theme::Color::onAccent() << Theme::Color::accentHovered();
    QTest::addRow("button text on pressed accent")
        << Theme::Color::onAccent() << Theme::Color::accentPressed();
    QTest::addRow("error on its tint") << Theme::Color::error() << Theme::Color::errorBackground();
    QTest::addRow("disabled button")
        << Theme::Color::disabledText() << Theme::Color::disabledBackground();
}

void TestWindowsTheme::textRolesMeetAA()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    const double ratio = veltrane::contrastRatio(text, background);
    // 4.5:1 is the AA minimum for ordinary text.
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
}

void TestWindowsTheme::fieldBordersStandOut_data()
{
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QColor>("background");
    QTest::addRow("border on panel") << Theme::Field::border() << Theme::Color::panelBackground();
    QTest::addRow("border on field") << Theme::Field::border() << Theme::Field::background();
    QTest::addRow("focused border on panel")
        << Theme::Field::borderFocused() << Theme::Color::panelBackground();
    QTest::addRow("focused border on field")
        << Theme::Field::borderFocused() << Theme::Field::background();
}

void TestWindowsTheme::fieldBordersStandOut()
{
    // Non-text contrast: a component's boundary needs 3:1 against what surrounds it.
    QFETCH(QColor, border);
    QFETCH(QColor, background);
    const double ratio = veltrane::contrastRatio(border, background);
    QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
}

void TestWindowsTheme::focusedFieldShowsItsBorder()
{
    // Drawn for real: the pixel on the left edge, halfway down, is the border's colour.
    QWidget panel;
    Theme::applyPanelLook(&panel);
    auto *field = new QLineEdit(QStringLiteral("demo@veltrane.test"));
    auto *layout = new QVBoxLayout(&panel);
    layout->addWidget(field);
    panel.resize(300, 80);

    // Applies the focused or unfocused style, grabs the field and samples its left edge halfway
    // down; the focused sample is taken one pixel further in.
    const auto edgeColour = [field](bool focused) {
        VeltraTextFieldStyle(focused).applyTo(field);
        const QImage image = field->grab().toImage();
        return image.pixelColor(focused ? 1 : 0, image.height() / 2);
    };
    // A summed channel difference of up to 24 still passes, so slight antialiasing is tolerated:
    // for example 8 off in each channel.
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <=
               24;
    };
    const QColor unfocused = edgeColour(false);
    QVERIFY2(near(unfocused, Theme::Field::border()), qPrintable(unfocused.name()));
    const QColor focused = edgeColour(true);
    QVERIFY2(near(focused, Theme::Field::borderFocused()), qPrintable(focused.name()));
}

void TestWindowsTheme::logoRenders()
{
    // 64 logical pixels at a ratio of 2.0; deviceIndependentSize divides back to 64 by 64.
    const QPixmap logo = VeltraLogo::pixmap(64, 2.0);
    QVERIFY(!logo.isNull());
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(64, 64));
    const QImage image = logo.toImage();
    // The centre is drawn on.
    QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // rounded corner
}

void TestWindowsTheme::panelRendersToPng()
{
    QTemporaryDir folder;
    QWidget panel;
    Theme::applyPanelLook(&panel);
    auto *layout = new QVBoxLayout(&panel);
    layout->addWidget(new QLineEdit(QStringLiteral("demo@veltrane.test")));
    // The nested folder does not exist yet, so renderToPng has to create it.
    const QString path = folder.filePath(QStringLiteral("nested/panel.png"));
    QVERIFY(renderToPng(&panel, path));
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), panel.size() * 2); // drawn at twice the pixel density
    // One pixel in from the top-left corner the image shows the panel background exactly.
    QCOMPARE(image.pixelColor(1, 1), Theme::Color::panelBackground());
    // Where the folder cannot be created, it returns false.
    QVERIFY(!renderToPng(&panel, QStringLiteral("/proc/no-such-folder/panel.png")));
}

QTEST_MAIN(TestWindowsTheme)
#include "tst_windows_theme.moc"
