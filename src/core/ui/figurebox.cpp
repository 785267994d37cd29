/*
 * Keeps a box's figure kind and words as dynamic properties on the box itself, where the leave
 * check and the lookups read them, so there is no separate table to keep in step.
 */
#include "core/ui/figurebox.h"

#include "core/messages.h"
#include "core/ui/kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace qm::ui {

namespace {

constexpr char kFigure[] = "qmFigure";
constexpr char kFigureWords[] = "qmFigureWords";

}  // namespace

QString captionOf(const QWidget* box)
{
    if (!box) return {};
    for (const QLabel* label : box->window()->findChildren<QLabel*>()) {
        // Only a label's buddy link counts, not its place beside the box; the first match wins.
        if (label->buddy() != box) continue;
        QString caption = label->text();
        // "&Price : " becomes "Price : ", then "Price :", then "Price".
        caption.remove(QLatin1Char('&'));
        caption = caption.trimmed();
        while (caption.endsWith(QLatin1Char(':'))) caption = caption.chopped(1).trimmed();
        return caption;
    }
    return {};
}

void limitFigure(QLineEdit* box, Figure kind, const QString& title, const QString& words)
{
    box->setProperty(kFigure, int(kind));
    box->setProperty(kFigureWords, words);
    onLeavingFirst(box, [box, kind, title] {
        if (!typedBeyondLimit(kind, box->text())) return Leave::Taken;
        // Looked up at each refusal, so a label reworded later is followed; kind and title stay as
        // captured.
        const QString caption = figureWords(box);
        msgBox(beyondLimitText(caption.isEmpty() ? QStringLiteral("The figure") : caption, kind), title, MsgIcon::Warning);
        return Leave::Refused;
    });
}

void limitFigures(std::initializer_list<QLineEdit*> boxes, Figure kind, const QString& title)
{
    for (QLineEdit* box : boxes) limitFigure(box, kind, title);
}

QString figureWords(const QWidget* box)
{
    if (!box) return {};
    const QString words = box->property(kFigureWords).toString();
    return words.isEmpty() ? captionOf(box) : words;
}

std::optional<Figure> figureOf(const QWidget* box)
{
    // An unset property is an invalid QVariant, which keeps "no figure" apart from a kind whose
    // value is 0.
    const QVariant kind = box ? box->property(kFigure) : QVariant();
    if (!kind.isValid()) return std::nullopt;
    return Figure(kind.toInt());
}

}  // namespace qm::ui
