#include "consoledialog.h"
#include "consolesecrets.h"
#include "consolesettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// "网页管理…": what it refuses, and what it stores.
class TestConsoleDialog final : public QObject
{
    Q_OBJECT
private slots:
    void refusesWhatTheConsoleWouldRefuse_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("error");
        QTest::newRow("short") << u"1234567"_s << u"1234567"_s << u"至少要有 8 个字符"_s;
        QTest::newRow("not the same")
            << u"Kl4ssen-Glocke"_s << u"Kl4ssen-glocke"_s << u"两次输入的密码不一样"_s;
        QTest::newRow("none yet") << QString() << QString() << u"至少要有 8 个字符"_s;
    }
    void refusesWhatTheConsoleWouldRefuse()
    {
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, error);
        QTemporaryDir dir;
        ConsoleDialog dialog(dir.path());
        dialog.enabledBox()->setChecked(true);
        dialog.passwordEdit()->setText(password);
        dialog.againEdit()->setText(again);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY2(dialog.errorLabel()->text().contains(error),
                 qPrintable(dialog.errorLabel()->text()));
        QVERIFY(!QFile::exists(dir.filePath(ConsoleSettings::fileName())));
    }

    void storesAHashAndMakesTheCertificate()
    {
        QTemporaryDir dir;
        ConsoleDialog dialog(dir.path());
        dialog.enabledBox()->setChecked(true);
        dialog.portBox()->setValue(9443);
        dialog.passwordEdit()->setText(u"Kl4ssen-Glocke"_s);
        dialog.againEdit()->setText(u"Kl4ssen-Glocke"_s);
        if (const QString shots = qEnvironmentVariable("TAVOLET_SHOTS"); !shots.isEmpty()) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.grab().save(shots + u"/dialog-web-console.png"_s);
        }
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const ConsoleSettings s = ConsoleSettings::read(dir.path());
        QVERIFY(s.enabled);
        QCOMPARE(s.port, 9443);
        QVERIFY(s.https);
        QVERIFY(ConsoleSecrets::verify(s.passwordHash, "Kl4ssen-Glocke"));
        QFile file(dir.filePath(ConsoleSettings::fileName()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Kl4ssen-Glocke"));
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(dialog.summary().contains(u"https://"_s));
        QVERIFY(dialog.summary().contains(u"SHA-256"_s));

        // Opened again: the password may stay as it is, switching off keeps it.
        ConsoleDialog again(dir.path());
        QVERIFY(again.enabledBox()->isChecked());
        again.enabledBox()->setChecked(false);
        again.accept();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        const ConsoleSettings off = ConsoleSettings::read(dir.path());
        QVERIFY(!off.enabled);
        QCOMPARE(off.passwordHash, s.passwordHash);
    }
};

QTEST_MAIN(TestConsoleDialog)
#include "tst_consoledialog.moc"
