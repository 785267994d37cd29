/*
 * Escapes text for HTML or XML in one pass: a surrogate pair is joined first, markup characters
 * become entities, and the rest follows the rules of the chosen kind.
 */
#include "core/markup.h"

#include <QStringView>

namespace qm {

namespace {

bool xmlCanHold(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

QString escapeMarkup(const QString& text, Markup kind)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        bool lone = false;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            // Steps past the low half, so the loop does not meet it again as a lone surrogate.
            ++i;
        } else if (c.isSurrogate()) {
            lone = true;
        }
        switch (code) {
        case '&': out += QStringLiteral("&amp;"); continue;
        case '<': out += QStringLiteral("&lt;"); continue;
        case '>': out += QStringLiteral("&gt;"); continue;
        case '"': out += QStringLiteral("&quot;"); continue;
        case '\'':
            if (kind == Markup::Xml) {
                out += QStringLiteral("&apos;");
                continue;
            }
            break;
        default: break;
        }
        if (kind == Markup::Xml) {
            if (lone || !xmlCanHold(code)) continue;
            if (code < 0x20) out += QStringLiteral("&#%1;").arg(quint32(code));
            else if (code >= 0x10000) out += text.mid(i - 1, 2);
            else out += c;
        } else {
            if (lone) continue;
            // The euro sign, U+20AC, is above 0xFF and is written as reference 8364; U+00E9 is
            // within Latin-1 and stays as it is.
            if (code > 0xFF || code < 0x20) out += QStringLiteral("&#%1;").arg(quint32(code));
            else out += c;
        }
    }
    return out;
}

}  // namespace qm
