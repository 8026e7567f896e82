// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Ed25519 detached signatures: proof that the holder of the private key
// signed exactly these bytes.
class SignatureCheck {
public:
    static constexpr qsizetype publicKeySize = 32;
    static constexpr qsizetype signatureSize = 64;

    virtual ~SignatureCheck() = default;
    // Keys and signatures of the wrong size never verify.
    virtual bool verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& data) = 0;
};
