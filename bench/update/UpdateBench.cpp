// SPDX-License-Identifier: GPL-3.0-or-later
// The work an update does off the main thread once its archive has arrived,
// on a 20 MB tar.zst bundle of incompressible files (so the archive really is
// 20 MB): the Ed25519 check over all its bytes, and saving and unpacking it
// into a fresh staging folder with the structural check.
#include "ArchiveBuilder.h"
#include "platform/linux/BundleUpdateFiles.h"
#include "platform/linux/SodiumSignatureCheck.h"

#include <random>

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sodium.h>

namespace {

// Fills a string with 64-bit words from a Mersenne Twister seeded with seed, so one seed gives the
// same bytes on every run, and random bytes keep the compressed archive about as large as its
// files. Only whole words are written: with a size of 10 one word is copied and bytes 8 and 9 stay
// zero. All sizes used below are multiples of 8.
std::string noise(size_t size, unsigned seed) {
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const auto value = random();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    return bytes;
}

// The archive, its public key and its detached signature are built once per process and shared by
// both benchmarks, so building and signing stay out of the timed loops.
struct Release {
    QByteArray archive;
    QByteArray publicKey;
    QByteArray signature;

    static const Release& shared() {
        // A function-local static: the lambda runs on the first call only, and C++ makes that
        // first initialisation happen once even across threads.
        static const Release release = [] {
            ArchiveBuilder builder;
            // The sizes add up to about 20 MB: 9 << 20 is 9437184 bytes, 6 << 20 is 6291456, and
            // the 200 icons of 25 << 10 = 25600 bytes make 5120000 more.
            builder.bundle(ArchiveBuilder::manifest("com.tobrin.notch", "0.2.0", "2"), noise(9 << 20, 1))
                .file("Tobrin/lib/tobrin/libplugins.so", noise(6 << 20, 2))
                .directory("Tobrin/share/tobrin/icons");
            // Each icon gets its own seed, 3 to 202, which differs from the seeds 1 and 2 of the
            // two large files, so no two files share content.
            for (int i = 0; i < 200; ++i)
                builder.file("Tobrin/share/tobrin/icons/icon" + std::to_string(i) + ".png",
                             noise(25 << 10, 3 + i));
            Release made;
            made.archive = QByteArray::fromStdString(builder.bytes());
            unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
            unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
            unsigned char signature[crypto_sign_BYTES];
            // A new key pair on each run; the secret key only signs the archive's bytes here and
            // is dropped when the lambda returns.
            crypto_sign_keypair(publicKey, secretKey);
            crypto_sign_detached(signature, nullptr,
                                 reinterpret_cast<const unsigned char*>(made.archive.constData()),
                                 made.archive.size(), secretKey);
            made.publicKey = QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey);
            made.signature = QByteArray(reinterpret_cast<const char*>(signature), sizeof signature);
            return made;
        }();
        return release;
    }
};

// Times the signature check alone. A failed check marks the benchmark as skipped with an error
// instead of reporting a time.
void verify20MB(benchmark::State& state) {
    SodiumSignatureCheck check;
    const Release& release = Release::shared();
    for (auto _ : state) {
        if (!check.verify(release.publicKey, release.signature, release.archive))
            state.SkipWithError("the signature did not verify");
    }
    // Bytes per iteration times iterations lets the library print throughput; archiveMB reports
    // the archive's real size in MiB.
    state.SetBytesProcessed(state.iterations() * release.archive.size());
    state.counters["archiveMB"] = double(release.archive.size()) / (1 << 20);
}
BENCHMARK(verify20MB)->Unit(benchmark::kMillisecond);

// Each iteration repeats the whole chain. The && chain stops at the first step that fails, so
// later steps never run on a bad result, and the order is verify, prepare, save, unpack, inspect.
void verifyAndUnpack20MB(benchmark::State& state) {
    SodiumSignatureCheck check;
    const Release& release = Release::shared();
    // The temporary folder and both paths inside it are shared by all iterations and removed when
    // the function returns.
    QTemporaryDir folder;
    BundleUpdateFiles files(folder.filePath(QStringLiteral("update")),
                            folder.filePath(QStringLiteral("Tobrin")));
    for (auto _ : state) {
        const bool staged = check.verify(release.publicKey, release.signature, release.archive) &&
                            files.prepareStaging() && files.saveArchive(release.archive) &&
                            files.unpackArchive(release.archive) && files.inspectCandidate().has_value();
        if (!staged)
            state.SkipWithError("the archive was not staged");
    }
    state.SetBytesProcessed(state.iterations() * release.archive.size());
}
BENCHMARK(verifyAndUnpack20MB)->Unit(benchmark::kMillisecond);

} // namespace

// libsodium must be initialised before any of its calls, the key generation in Release::shared
// included; a negative result ends the process with 1 before any benchmark runs.
int main(int argc, char** argv) {
    if (sodium_init() < 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
