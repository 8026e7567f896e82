// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SignatureCheck.h"

// Ed25519 through libsodium.
class SodiumSignatureCheck final : public SignatureCheck {
public:
    // Initialises libsodium; a failure is only logged.
    SodiumSignatureCheck();
    // False for a key or signature of the wrong size, otherwise libsodium's detached check.
    bool verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& data) override;
};
