// The fiscal user window driven as an administrator drives it: a user looked
// up by name (the stored password never shown), the checks in their order,
// the operator created and its password changed on a type-1 printer, and the
// pair kept in that user's row only.
#include "windowtest.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalsimulator.h"
#include "fiscal/ui/frmuserfiscal.h"
#include "fiscalfixture.h"
#include "testmain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_fiscalwindows {

using namespace qm;
using namespace qm::fiscal;

using qm::test::control;
using qm::test::typeInto;

// Types the user name and leaves the box for the next one.
void lookUp(frmUserFiscal& w, const QString& name)
{
    typeInto(w.txtUserName, name);
    w.txtFiscalUserID->setFocus();
    QApplication::processEvents();
}

QString storedPair(DbConnection& db, int userId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT FISCALUSERID, FISCALPASSWORD FROM SYSTEMUSERS WHERE USERID = ?"), {userId});
    return r->value(0).toString() + QLatin1Char('/') + r->value(1).toString();
}

class TstFiscalWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::FiscalFixture> f;
    std::unique_ptr<frmUserFiscal> w;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::FiscalFixture>();
        // The window uses the type-1 driver of the last type-1 connect.
        g().PrinterTypeID = 1;
        ConnectFiscalPrinter(1, 9600);
        f->printer(1).operators.insert(QStringLiteral("1"), QStringLiteral("4321"));
        f->printer(1).log.clear();
        w = std::make_unique<frmUserFiscal>();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void cleanup()
    {
        w.reset();
        f.reset();
    }

    void lookUpShowsNoStoredPassword()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Fiscal User Setup"));
        lookUp(*w, QStringLiteral("anna"));
        QCOMPARE(w->txtFullName->text(), QStringLiteral("Anna Banda"));
        QCOMPARE(w->txtFiscalUserID->text(), QStringLiteral("1"));
        QCOMPARE(w->txtFiscalPassword->text(), QString());
        QCOMPARE(w->txtUserID->text(), QStringLiteral("1"));

        // No such user: the boxes reset, and no password is shown, not even
        // one a branch once kept for everybody.
        f->db().execute("UPDATE SETUP SET DEFAULTFISCALPASSWORD = '2468'");
        lookUp(*w, QStringLiteral("nobody"));
        QCOMPARE(w->txtUserName->text(), QString());
        QCOMPARE(w->txtFullName->text(), QString());
        QCOMPARE(w->txtFiscalUserID->text(), QStringLiteral("0"));
        QCOMPARE(w->txtFiscalPassword->text(), QString());
        QCOMPARE(w->txtUserID->text(), QStringLiteral("0"));
        QTest::mouseClick(control<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(f->env.messages().texts(), QStringList{"Enter User name"});

        // A pattern character is a character: "%" is nobody, not the first user.
        lookUp(*w, QStringLiteral("%"));
        QCOMPARE(w->txtFullName->text(), QString());
        QCOMPARE(f->env.messages().texts(), QStringList{"Enter User name"});
    }

    // A user without a fiscal password is asked to set one, from where the
    // keys are once the name is left (the full name, selected), through the
    // boxes to the password; a user with one is not.
    void userWithoutFiscalPasswordIsAskedToSetOne()
    {
        f->db().execute("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, FISCALUSERID) VALUES (4, 'ZOE', 'Zoe Dube', '4')");
        lookUp(*w, QStringLiteral("anna"));
        QCOMPARE(f->env.messages().texts(), QStringList());
        typeInto(w->txtUserName, QStringLiteral("zoe"));
        QTest::keyClick(w->txtUserName, Qt::Key_Tab);
        QCOMPARE(f->env.messages().texts(), QStringList{"Zoe Dube has no fiscal password: check the full name and the fiscal user ID, "
                                                        "then type a fiscal password of at least 4 digits and Save."});
        QCOMPARE(f->env.messages().titles(), QStringList{"Fiscal User Setup"});
        QCOMPARE(QApplication::focusWidget(), w->txtFullName);
        QCOMPARE(w->txtFullName->selectedText(), QStringLiteral("Zoe Dube"));
        QCOMPARE(w->txtFiscalPassword->text(), QString());
        QVERIFY(f->db().scalar("SELECT FISCALPASSWORD FROM SYSTEMUSERS WHERE USERID = 4").isNull());
    }

    // The checks, in order; nothing reaches the printer or the row.
    void checks_data()
    {
        QTest::addColumn<QString>("fiscalUser");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("box");
        QTest::newRow("user id with a letter, whatever the password") << "1a" << "12" << "Fiscal UserID must be numeric";
        QTest::newRow("password with a letter") << "1" << "12a4" << "Fiscal password must be numeric";
        QTest::newRow("three digits") << "1" << "123" << "Fiscal password must be a least 4 characters long";
    }
    void checks()
    {
        QFETCH(QString, fiscalUser);
        QFETCH(QString, password);
        QFETCH(QString, box);
        lookUp(*w, QStringLiteral("anna"));
        typeInto(w->txtFiscalUserID, fiscalUser);
        typeInto(w->txtFiscalPassword, password);
        QTest::mouseClick(control<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(f->env.messages().texts(), QStringList{box});
        QCOMPARE(f->env.messages().titles(), QStringList{"Fiscal User Error"});
        QCOMPARE(f->printer(1).log, QStringList());
        QCOMPARE(storedPair(f->db(), 1), QStringLiteral("1/4321"));
        QCOMPARE(w->txtFiscalPassword->text(), password);
    }

    // New Pass sends the stored password as the old one; the row is written
    // by the user's id and the boxes clear.
    void newPasswordAndCreate()
    {
        lookUp(*w, QStringLiteral("anna"));
        typeInto(w->txtFiscalPassword, QStringLiteral("5678"));
        QTest::mouseClick(control<QPushButton>(*w, "cmdNewPWD"), Qt::LeftButton);
        QCOMPARE(f->printer(1).log, QStringList{"ChangeOperatorPassword(1|4321|5678)"});
        QCOMPARE(f->env.messages().texts(), QStringList{"Fiscal User details updated"});
        QCOMPARE(f->env.messages().titles(), QStringList{"Fiscal User Records"});
        QCOMPARE(storedPair(f->db(), 1), QStringLiteral("1/5678"));
        QCOMPARE(w->txtUserName->text(), QString());
        QCOMPARE(f->printer(1).operators.value(QStringLiteral("1")), QStringLiteral("5678"));

        // Ben's stored password is too short to be an old one: an empty one is sent.
        f->env.messages().clear();
        f->printer(1).log.clear();
        lookUp(*w, QStringLiteral("ben"));
        typeInto(w->txtFiscalUserID, QStringLiteral("7"));
        typeInto(w->txtFiscalPassword, QStringLiteral("7777"));
        QTest::mouseClick(control<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(f->printer(1).log, QStringList{"CreateOperator(7|7777|Ben Phiri)"});
        QCOMPARE(storedPair(f->db(), 2), QStringLiteral("7/7777"));
        QCOMPARE(storedPair(f->db(), 1), QStringLiteral("1/5678"));
    }

    void printerRefusesOrIsMissing()
    {
        FiscalSimulator::shared().failOn(1, QStringLiteral("CreateOperator"), 5);
        lookUp(*w, QStringLiteral("sue"));
        typeInto(w->txtFiscalPassword, QStringLiteral("9999"));
        QTest::mouseClick(control<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(f->env.messages().texts(), QStringList{"Failed to create fiscal user on printer. Error No: 5"});
        QCOMPARE(f->env.messages().boxes.at(0).icon, MsgIcon::Stop);
        QCOMPARE(storedPair(f->db(), 3), QStringLiteral("3/5555"));
        QCOMPARE(w->txtFullName->text(), QStringLiteral("Sue Mwale"));

        // No type-1 printer connected since the start: the standard box.
        f->env.messages().clear();
        FiscalLayer::instance().reset();
        QTest::mouseClick(control<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(f->env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(storedPair(f->db(), 3), QStringLiteral("3/5555"));
    }

    void cancelClearsTheBoxes()
    {
        lookUp(*w, QStringLiteral("anna"));
        typeInto(w->txtFiscalPassword, QStringLiteral("1111"));
        QTest::mouseClick(control<QPushButton>(*w, "cmdCancel"), Qt::LeftButton);
        for (QLineEdit* e : {w->txtUserName, w->txtFullName, w->txtFiscalUserID, w->txtFiscalPassword}) QCOMPARE(e->text(), QString());
        QVERIFY(w->txtUserName->hasFocus());
    }
};

}  // namespace tst_fiscalwindows

QM_TEST_MAIN(tst_fiscalwindows::TstFiscalWindows)
#include "tst_fiscalwindows.moc"
