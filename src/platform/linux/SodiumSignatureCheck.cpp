// SPDX-License-Identifier: GPL-3.0-or-later
#include "SodiumSignatureCheck.h"

#include "platform/Log.h"

#include <QString>

#include <sodium.h>

SodiumSignatureCheck::SodiumSignatureCheck() {
    // Safe to call more than once. Verification needs no randomness, so a
    // failure here only gets a log line.
    if (sodium_init() < 0)
        systemLog(QStringLiteral("libsodium could not initialise"));
}

bool SodiumSignatureCheck::verify(const QByteArray& publicKey, const QByteArray& signature,
                                  const QByteArray& data) {
    static_assert(publicKeySize == crypto_sign_PUBLICKEYBYTES && signatureSize == crypto_sign_BYTES);
    if (publicKey.size() != publicKeySize || signature.size() != signatureSize)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}
