/*
 * Gives a line edit a style of its own that draws typed characters as "0", and builds the label
 * that serves as a banner.
 */
#include "security/ui/maskedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

namespace qm::security {

namespace {

class ZeroMaskStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return '0';
        // No delay, so the character typed last is masked at once instead of showing for a moment.
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

}  // namespace

void maskWithZeros(QLineEdit* edit)
{
    auto* style = new ZeroMaskStyle;
    // QWidget::setStyle does not take ownership, so the edit is made the style's parent and
    // deletes it.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

QWidget* makeBanner(QWidget* parent, int width, int height)
{
    auto* pic = new QLabel(parent);
    pic->setObjectName(QStringLiteral("picLogin"));
    pic->setGeometry(0, 0, width, height);
    pic->setAlignment(Qt::AlignCenter);
    pic->setText(QStringLiteral("<span style='font-size:20pt;font-weight:bold'>Quillomart</span>"));
    pic->setAutoFillBackground(true);
    return pic;
}

}  // namespace qm::security
