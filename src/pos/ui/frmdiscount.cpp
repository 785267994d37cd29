/*
 * Runs a modal prompt for a discount percent. Showing it drops the last verdict, reads the cap and
 * puts 0 in the box; OK has the text judged against that cap, and either stores the verdict and
 * closes or, over the cap, warns and starts again at 0. The caller reads the verdict after the
 * prompt has closed, and must allow for an empty one, since an error also closes it.
 */
#include "pos/ui/frmdiscount.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::pos {

frmDiscount::frmDiscount(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmDiscount"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* pic = new QFrame(this);
    pic->setObjectName(QStringLiteral("picDiscount"));
    pic->setAutoFillBackground(true);
    pic->setStyleSheet(QStringLiteral("#picDiscount { background: #C0C0FF; border: 1px solid #404080; }"));
    outer->addWidget(pic);
    auto* l = new QVBoxLayout(pic);
    auto* caption = new QLabel(QStringLiteral("Discount"), pic);
    caption->setObjectName(QStringLiteral("lblDiscount"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("background: #FF0000; border: 1px solid black; font-weight: bold;"));
    l->addWidget(caption);
    m_percent = new QLineEdit(pic);
    m_percent->setObjectName(QStringLiteral("txtDiscount"));
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setMaxLength(7);
    m_percent->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
    m_percent->installEventFilter(this);
    l->addWidget(m_percent);
    m_ok = new QPushButton(QStringLiteral("OK"), pic);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    l->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &frmDiscount::ok);
    setFixedSize(150, 120);
}

void frmDiscount::showEvent(QShowEvent* e)
{
    m_verdict.reset();
    try {
        // Read at every show, so a changed cap counts next time; if the read fails, m_cap keeps
        // its last value, 10 at first.
        m_cap = discountCap(db());
    } catch (const AppError& err) {
        showStandardError(err);
    }
    backToZero();
    QDialog::showEvent(e);
}

void frmDiscount::backToZero()
{
    m_percent->setText(QStringLiteral("0"));
    m_percent->selectAll();
    m_percent->setFocus();
}

bool frmDiscount::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_percent) {
        if (e->type() == QEvent::FocusIn) {
            // Selecting waits for the next turn of the event loop, because a mouse click that gave
            // the focus would otherwise clear the selection.
            QTimer::singleShot(0, m_percent, [this] { m_percent->selectAll(); });
        } else if (e->type() == QEvent::FocusOut && isVisible() && !isNumeric(m_percent->text())) {
            // Leaving with a text that is not a number: the box goes back to 0.
            msgBox(QStringLiteral("Discount % must be numeric"), QStringLiteral("Sales Discount Error"), MsgIcon::Warning);
            backToZero();
        }
    }
    return QDialog::eventFilter(o, e);
}

void frmDiscount::ok()
{
    try {
        const DiscountVerdict v = judgeDiscount(m_percent->text(), m_cap);
        if (v.kind == DiscountVerdict::OverCap) {
            msgBox(overCapText(m_cap), QStringLiteral("Sales Discount"), MsgIcon::Warning);
            // The return below skips done(), so the prompt stays open for another entry.
            backToZero();
            return;
        }
        m_verdict = v;
    } catch (const AppError& err) {
        showStandardError(err);
    }
    // Reached after an error too: m_verdict was reset on show, so the caller then finds it empty.
    done(QDialog::Accepted);
}

}  // namespace qm::pos
