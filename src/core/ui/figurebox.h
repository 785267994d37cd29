#pragma once
// Boxes that take a figure: an amount of money, a quantity, a cost, a count
// (core/figures.h). Each refuses a figure beyond its kind's limit as the
// operator leaves it and before any command given from it, in its own words,
// so a barcode scanned into it is never taken.

#include "core/figures.h"

#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace qm::ui {

// The box takes a figure of `kind`: a number beyond the kind's limit is
// refused as the operator leaves the box (Tab, Enter, a click, a letter) and
// by the gate before every command given from it, in the box's words:
// "<words> must not be above <limit>", titled `title`, warning icon. The box
// keeps the focus with its text selected, so the next figure (or scan)
// typed replaces it, and no other check or hook of the box works on it.
// `words`: the box's caption (its label's text) unless given; a box no
// label names is given the words the operator sees beside it.
void limitFigure(QLineEdit* box, Figure kind, const QString& title, const QString& words = {});
// Each box of a row the same way (each in its own caption's words).
void limitFigures(std::initializer_list<QLineEdit*> boxes, Figure kind, const QString& title);

// The kind a box was limited to; nothing for a box that takes no figure.
std::optional<Figure> figureOf(const QWidget* box);
// The caption a box's refusal names it by: its label's text, its
// mnemonic's "&" and the blanks and colon after it left out; empty when no
// label names the box.
QString captionOf(const QWidget* box);
// The words a limited box's refusal names it by: the words it was limited
// with, else its caption; empty when it has neither (the refusal would then
// say "The figure", which is no box's words).
QString figureWords(const QWidget* box);

}  // namespace qm::ui
