// SPDX-License-Identifier: GPL-3.0-or-later
// sign-update: makes the maker's signing key pair, signs update archives and
// writes the update feed that Tobrin reads.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr const char* usage =
    "usage:\n"
    "  sign-update keygen SECRET_KEY_FILE\n"
    "      make a key pair; the secret key goes into a new file only you can read,\n"
    "      the public key (for TOBRIN_UPDATE_PUBLIC_KEY) is printed\n"
    "  sign-update public-key SECRET_KEY_FILE\n"
    "      print the public key that belongs to a secret key\n"
    "  sign-update sign SECRET_KEY_FILE ARCHIVE\n"
    "      print the base64 signature of an archive\n"
    "  sign-update feed SECRET_KEY_FILE ARCHIVE --url URL --version TEXT --build NUMBER [--notes TEXT]\n"
    "      sign an archive and print the update feed (update.json) that offers it\n"
    "  sign-update verify PUBLIC_KEY ARCHIVE SIGNATURE\n"
    "      check a signature the way Tobrin does; exit status 0 when it holds\n";

// Prints the message with the tool's prefix and yields exit status 1, so callers can `return
// fail(...)` in one step.
int fail(const std::string& message) {
    std::cerr << "sign-update: " << message << '\n';
    return 1;
}

// The encoded length includes a terminating NUL, so the string is trimmed at it. For example, a
// 32-byte key needs 45 bytes of buffer and returns 44 characters.
std::string toBase64(const Bytes& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Succeeds only if the text decodes to exactly `size` bytes and is consumed to its end. Spaces,
// tabs and newlines are skipped, so the trailing newline keygen writes passes. Short, long or
// trailing-junk input gives nullopt.
std::optional<Bytes> fromBase64(std::string_view text, size_t size) {
    Bytes bytes(size);
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != size || end != text.data() + text.size())
        return std::nullopt;
    return bytes;
}

// Reads the whole file. Returns nullopt when the file cannot be opened or a read error sets
// badbit; an empty file gives an empty vector.
std::optional<Bytes> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

// Any group or other permission bit triggers only a warning, not a refusal. If stat fails, the
// warning is skipped and readFile reports the problem.
std::optional<Bytes> readSecretKey(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
        std::cerr << "sign-update: warning: " << path << " can be read by others; keep it to yourself\n";
    const auto text = readFile(path);
    if (!text)
        return std::nullopt;
    return fromBase64(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                      crypto_sign_SECRETKEYBYTES);
}

// An Ed25519 secret key carries its public key inside it, so no other input is needed.
Bytes publicKeyOf(const Bytes& secretKey) {
    Bytes publicKey(crypto_sign_PUBLICKEYBYTES);
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), secretKey.data());
    return publicKey;
}

// The detached signature covers the whole archive; its length is fixed at crypto_sign_BYTES, so
// the length output is not asked for.
Bytes sign(const Bytes& secretKey, const Bytes& data) {
    Bytes signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr, data.data(), data.size(), secretKey.data());
    return signature;
}

// Stores the secret key as one base64 line. The public key is printed only after that file is
// fully written and closed.
int keygen(const std::string& path) {
    Bytes publicKey(crypto_sign_PUBLICKEYBYTES);
    Bytes secretKey(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(publicKey.data(), secretKey.data());

    // A new file only: an existing key is never overwritten by accident.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail("cannot create " + path + ": " + std::strerror(errno));
    const std::string text = toBase64(secretKey) + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    sodium_memzero(secretKey.data(), secretKey.size());
    // After a short write or failed close, the partial file is removed, so a retry with the same
    // path is not blocked by O_EXCL.
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        return fail("cannot write " + path);
    }
    std::cout << toBase64(publicKey) << '\n';
    return 0;
}

// Tobrin fetches updates over https, or over plain http from its own loopback
// address only; a feed pointing anywhere else would never install.
bool isUsableAddress(const std::string& url) {
    if (url.rfind("https://", 0) == 0)
        return url.size() > 8;
    return url.rfind("http://127.", 0) == 0 || url.rfind("http://[::1]", 0) == 0;
}

// At most 15 decimal digits, so stoll can neither overflow nor throw. Signs, spaces and empty text
// are refused, and "007" gives 7.
std::optional<long long> parseBuild(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// arguments[0] is the secret key and [1] the archive; option/value pairs follow in any order, and
// a repeated option keeps its last value. Options are checked before any file is read.
int feed(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2)
        return fail("feed needs a secret key file and an archive");
    std::string url, version, build, notes;
    bool hasNotes = false;
    for (size_t i = 2; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // A trailing option without a value fails here, even if the option is unknown.
        if (i + 1 >= arguments.size())
            return fail(option + " needs a value");
        const std::string& value = arguments[++i];
        if (option == "--url")
            url = value;
        else if (option == "--version")
            version = value;
        else if (option == "--build")
            build = value;
        else if (option == "--notes")
            notes = value, hasNotes = true;
        else
            return fail("unknown option " + option);
    }
    const auto number = parseBuild(build);
    if (!number)
        return fail("--build must be a whole number, the build the archive's manifest names as \"version\"");
    if (version.empty())
        return fail("--version must name the version as users read it");
    if (!isUsableAddress(url))
        return fail("--url must be an https address");

    const auto secretKey = readSecretKey(arguments[0]);
    if (!secretKey)
        return fail("cannot read a secret key from " + arguments[0]);
    const auto archive = readFile(arguments[1]);
    if (!archive)
        return fail("cannot read " + arguments[1]);

    // ordered_json keeps keys in insertion order. The build is written as a JSON number, not text.
    nlohmann::ordered_json document{{"version", version},
                                    {"build", *number},
                                    {"url", url},
                                    {"signature", toBase64(sign(*secretKey, *archive))}};
    // Tracked separately from the text, so an explicit empty --notes still yields a "notes" key.
    if (hasNotes)
        document["notes"] = notes;
    std::cout << document.dump(2) << '\n';
    return 0;
}

// Needs exactly three arguments. The key and signature come from command-line base64 and must
// decode to their exact lengths.
int verify(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3)
        return fail("verify needs a public key, an archive and a signature");
    const auto publicKey = fromBase64(arguments[0], crypto_sign_PUBLICKEYBYTES);
    const auto signature = fromBase64(arguments[2], crypto_sign_BYTES);
    const auto archive = readFile(arguments[1]);
    // All three inputs are read before any failure is reported, and one combined message covers
    // them.
    if (!publicKey || !signature || !archive)
        return fail("cannot read the key, the signature or the archive");
    if (crypto_sign_verify_detached(signature->data(), archive->data(), archive->size(), publicKey->data()) !=
        0)
        return fail("the signature does not match");
    std::cout << "signature holds\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Must succeed before any other libsodium call, key generation included.
    if (sodium_init() < 0)
        return fail("libsodium could not initialise");
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty())
        return fail(std::string("no command\n") + usage);
    const std::string& command = all[0];
    const std::vector<std::string> arguments(all.begin() + 1, all.end());

    // Command and argument count are matched together, so a wrong count for keygen, public-key or
    // sign falls through to the final usage error. feed and verify check their own counts.
    if (command == "keygen" && arguments.size() == 1)
        return keygen(arguments[0]);
    if (command == "public-key" && arguments.size() == 1) {
        const auto secretKey = readSecretKey(arguments[0]);
        if (!secretKey)
            return fail("cannot read a secret key from " + arguments[0]);
        std::cout << toBase64(publicKeyOf(*secretKey)) << '\n';
        return 0;
    }
    if (command == "sign" && arguments.size() == 2) {
        const auto secretKey = readSecretKey(arguments[0]);
        const auto archive = readFile(arguments[1]);
        if (!secretKey || !archive)
            return fail("cannot read the secret key or the archive");
        std::cout << toBase64(sign(*secretKey, *archive)) << '\n';
        return 0;
    }
    if (command == "feed")
        return feed(arguments);
    if (command == "verify")
        return verify(arguments);
    // Help is recognised only as the first word.
    if (command == "--help" || command == "-h") {
        std::cout << usage;
        return 0;
    }
    return fail(std::string("unknown command or wrong arguments\n") + usage);
}
