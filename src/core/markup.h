#pragma once
// Text written into markup files the program makes (statement pages, the SMS
// gateway's request): the markup characters as entities, every character as
// one whole character (a pair of surrogates is one reference, never two).

#include <QString>

namespace qm {

enum class Markup {
    // HTML for the statement pages: characters past Latin-1 and controls as
    // numeric references, as the pages have always been written.
    LatinHtml,
    // XML 1.0: tab, line feed and carriage return as references; the other
    // controls, lone surrogates and U+FFFE/U+FFFF, which XML cannot hold at
    // all, are left out.
    Xml,
};

QString escapeMarkup(const QString& text, Markup kind);

}  // namespace qm
