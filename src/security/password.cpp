/*
 * Makes and checks the stored form of passwords; both directions put the text in capitals and
 * encode it as UTF-8 in the same way, and changing one alone would lock out existing users.
 */
#include "security/password.h"

#include "core/apperror.h"

#include <sodium.h>
#include <utility>

namespace qm::security {

namespace {

bool g_fast = false;

void ensureSodium()
{
    // The static runs the initialisation once, on first use, and keeps its result for later calls.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw AppError(7, QStringLiteral("Out of memory"));
}

}  // namespace

bool useFastPasswordHashing(bool fast) { return std::exchange(g_fast, fast); }

QString ScramblePassword(const QString& password)
{
    ensureSodium();
    const QByteArray plain = password.toUpper().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops = g_fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = g_fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out, plain.constData(), static_cast<unsigned long long>(plain.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw AppError(7, QStringLiteral("Out of memory"));
    // The text carries its own salt and work factors, so PasswordMatches needs neither g_fast nor
    // a separate salt.
    return QString::fromLatin1(out);
}

bool PasswordMatches(const QString& entry, const QVariant& stored)
{
    if (entry.size() < kMinPasswordLength) return false;
    if (stored.isNull() || !stored.isValid()) return false;
    const QByteArray hash = stored.toString().toLatin1();
    // STRBYTES counts the closing zero, so a genuine hash is shorter.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    ensureSodium();
    const QByteArray plain = entry.toUpper().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), static_cast<unsigned long long>(plain.size())) == 0;
}

}  // namespace qm::security
