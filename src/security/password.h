#pragma once
// Stored passwords are salted Argon2id hashes (libsodium's crypto_pwhash_str)
// of the password in capitals, so a password is accepted whatever the case in
// which it is typed. An entry of fewer than five characters never matches, and
// an empty or missing stored password never verifies.

#include <QString>
#include <QVariant>

namespace qm::security {

constexpr int kMinPasswordLength = 5;

// The stored form of a password (a new salt each call). Throws AppError when
// the hash cannot be made (out of memory).
QString ScramblePassword(const QString& password);
// Whether the typed entry matches the stored form.
bool PasswordMatches(const QString& entry, const QVariant& stored);

// Tests hash with the smallest work factors; the program uses the interactive
// ones. Returns the choice it replaces.
bool useFastPasswordHashing(bool fast);

}  // namespace qm::security
