#pragma once
// Stand-ins the main-window tests share: a window opener that records every
// window opened and plays the authorisation dialog, and a window controls
// service that records what commands set on windows.

#include "answering.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/gatedwindows.h"
#include "core/menuwindows.h"
#include "core/stocktakeopening.h"
#include "core/windowcontrols.h"
#include "core/windows.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

namespace qm::test {

// Who answers the authorisation dialog, and how.
enum class Authoriser {
    Cancel,           // Cancel button
    CloseBox,         // title-bar close: AdminRights and SupervisorRights survive
    AdminOther,       // an administrator who is not the operator
    AdminSelf,        // the logged-in operator, an administrator
    SupervisorOther,  // a till supervisor without administrator ranking
    NoRights,         // a user whose password matched but who holds no rights
};

constexpr int kOperatorId = 5;

// What frmAuthorise hands back for who answered it (nothing when it was
// cancelled or closed).
inline std::optional<AuthoriserAnswer> authorisationAnswer(Authoriser who)
{
    switch (who) {
    case Authoriser::CloseBox:
    case Authoriser::Cancel: return std::nullopt;
    case Authoriser::AdminOther: return AuthoriserAnswer{7, 2, true, true, false};
    case Authoriser::AdminSelf: return AuthoriserAnswer{kOperatorId, 2, true, true, false};
    case Authoriser::SupervisorOther: return AuthoriserAnswer{8, 2, false, false, true};
    case Authoriser::NoRights: return AuthoriserAnswer{9, 2, false, false, false};
    }
    return std::nullopt;
}

// Plays the dialog's answer into the window's hand-back.
inline void playAuthorisation(Authoriser who, const ResultHandBack& handBack)
{
    const auto answer = authorisationAnswer(who);
    if (!answer || !handBack) return;
    AnswerWindow<AuthoriserAnswer> w(*answer);
    handBack(&w);
}

class RecordingOpener {
public:
    explicit RecordingOpener(Authoriser who = Authoriser::Cancel) : authoriser(who)
    {
        setWindowOpener([this](const QString& name, WindowMode mode) {
            opened << name;
            modes << mode;
            if (onOpen) onOpen(name);
        });
        // Windows opened through a typed reference: what they were handed
        // is kept, and a window opened for its result answers with answer.
        setWindowInputOpener([this](const QString& name, WindowMode mode, const InputHandOver& handOver) {
            if (handOver) handOver(&inputs);
            opened << name;
            modes << mode;
            if (onOpen) onOpen(name);
        });
        setWindowResultOpener([this](const QString& name, const InputHandOver& handOver, const ResultHandBack& handBack) {
            if (name == kAuthoriseWindow.name()) {
                ++dialogs;
                playAuthorisation(authoriser, handBack);
                return;
            }
            if (handOver) handOver(&inputs);
            opened << name;
            modes << WindowMode::Modal;
            if (onOpen) onOpen(name);
            if (answer && handBack) answer(name, handBack);
        });
    }
    ~RecordingOpener() { setWindowOpener({}); }
    // The inputs the typed openings handed over, one list per type.
    struct Inputs : QObject, ui::InputOf<Authorisation>, ui::InputOf<ShiftOpening>, ui::InputOf<CashBookOpening>, ui::InputOf<PrepareOpening>,
                    ui::InputOf<LedgerReportsOpening>, ui::InputOf<ReportsOpening>, ui::InputOf<ChartsOpening>,
                    ui::InputOf<AccountListingOpening> {
        void takeInput(const Authorisation& a) override { authorisations << a; }
        void takeInput(const ShiftOpening& s) override { shifts << s; }
        void takeInput(const CashBookOpening& c) override { cashBooks << c; }
        void takeInput(const PrepareOpening& s) override { stocktakes << s; }
        void takeInput(const LedgerReportsOpening& o) override { ledgerReports << o; }
        void takeInput(const ReportsOpening& o) override { reportsAll << o; }
        void takeInput(const ChartsOpening& o) override { charts << o; }
        void takeInput(const AccountListingOpening& o) override { accountListings << o; }
        QList<Authorisation> authorisations;
        QList<ShiftOpening> shifts;
        QList<CashBookOpening> cashBooks;
        QList<PrepareOpening> stocktakes;
        QList<LedgerReportsOpening> ledgerReports;
        QList<ReportsOpening> reportsAll;
        QList<ChartsOpening> charts;
        QList<AccountListingOpening> accountListings;
    } inputs;
    // Answers a window opened for its result: handBack(window) with a window
    // that hands the result back.
    std::function<void(const QString& name, const ResultHandBack& handBack)> answer;
    Authoriser authoriser;
    int dialogs = 0;
    QStringList opened;
    QList<WindowMode> modes;
    std::function<void(const QString&)> onOpen;
};

class RecordingControls : public WindowControls {
public:
    struct Entry {
        QString window, control, property;
        QVariant value;
    };
    void set(const QString& window, const QString& control, const QString& property, const QVariant& value) override
    {
        log << Entry{window, control, property, value};
        values[key(window, control, property)] = value;
    }
    QVariant get(const QString& window, const QString& control, const QString& property) override
    {
        return values.value(key(window, control, property));
    }
    QVariant value(const QString& window, const QString& control, const QString& property) const
    {
        return values.value(key(window, control, property));
    }
    static QString key(const QString& w, const QString& c, const QString& p) { return w + QLatin1Char('.') + c + QLatin1Char('.') + p; }
    QList<Entry> log;
    QMap<QString, QVariant> values;
};

// Installs a recording controls service for the scope.
class ControlsScope {
public:
    ControlsScope() : controls(std::make_shared<RecordingControls>()) { setWindowControls(controls); }
    ~ControlsScope() { setWindowControls(nullptr); }
    std::shared_ptr<RecordingControls> controls;
};

}  // namespace qm::test
