// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArchiveBuilder.h"
#include "SmallDisk.h"
#include "TemporaryFolder.h"
#include "UpdateTestSupport.h"
#include "platform/linux/SafeUnpacker.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Outcome = SafeUnpacker::Outcome;

// Limits for most tests. The first field is 1 << 20 = 1 MiB: the overTheSizeLimit cases exceed it
// by one byte, and manySmallFilesOverTheLimit exceeds it with five 300 KiB parts (1500 KiB in
// total, none over it alone), so it caps the total unpacked bytes, not each file.
constexpr SafeUnpacker::Limits smallLimits{1 << 20, 1000};

// Each test gets its own temporary root. unpack() snapshots everything outside staging before
// unpacking, so nothingOutside() can show that a refused or accepted archive changed nothing
// beside the target.
class UnpackTest : public ::testing::Test {
protected:
    // Unpacks into <root>/staging/new, with a sibling folder an attacker would
    // like to write into.
    Outcome unpack(const ArchiveBuilder& archive, SafeUnpacker::Limits limits = smallLimits) {
        // Both folders exist before the snapshot, so creating them is part of the baseline, and an
        // escaping path has a real sibling folder to land in.
        fs::create_directories(root.filePath("staging"));
        fs::create_directories(root.filePath("victim"));
        const std::string archivePath = root.filePath("staging/Tobrin.archive");
        writeBinaryFile(archivePath, archive.bytes());
        before = snapshotTree(root.path(), root.filePath("staging"));
        return SafeUnpacker::unpack(QString::fromStdString(archivePath), QString::fromStdString(target()),
                                    limits);
    }
    std::string target() const { return root.filePath("staging/new"); }
    // Any new, removed or altered file, link or permission under the root but outside staging
    // makes the snapshots differ.
    bool nothingOutside() const { return snapshotTree(root.path(), root.filePath("staging")) == before; }

    tobrin::test::TemporaryFolder root;
    std::map<std::string, std::string> before;
};

TEST_F(UnpackTest, UnpacksBundlesFromTarZstdAndZip) {
    for (const auto format : {ArchiveBuilder::Format::tarZstd, ArchiveBuilder::Format::zip}) {
        // Wiping staging between formats matters: a target left by the previous round would make
        // the unpacker refuse the existing folder with writeFailed.
        fs::remove_all(root.filePath("staging"));
        ArchiveBuilder archive(format);
        // The assertions below expect bundle() to supply bin/tobrin with the program text and
        // lib/tobrin/nowplaying.pl with a perl header. The extra entries add a sibling link, a
        // relative link that climbs but stays inside Tobrin, a hard link and a file made with mode
        // 04755.
        archive.bundle(ArchiveBuilder::manifest("com.tobrin.notch", "0.2.0", "2"), "#!/bin/sh\n")
            .symlink("Tobrin/bin/notch", "tobrin")
            .symlink("Tobrin/share/up", "../lib/tobrin")
            .hardlink("Tobrin/lib/tobrin/copy.pl", "Tobrin/lib/tobrin/nowplaying.pl")
            .file("Tobrin/setuid", "x", 04755);
        ASSERT_EQ(unpack(archive), Outcome::unpacked);
        const std::string bundle = target() + "/Tobrin";
        EXPECT_EQ(readBinaryFile(bundle + "/bin/tobrin"), "#!/bin/sh\n");
        // The execute bit of the program must survive unpacking, or the bundle could not run.
        EXPECT_EQ(access((bundle + "/bin/tobrin").c_str(), X_OK), 0);
        EXPECT_EQ(fs::read_symlink(bundle + "/bin/notch"), "tobrin");
        // Read through share/up -> ../lib/tobrin, which resolves to Tobrin/lib/tobrin and so stays
        // inside the bundle.
        EXPECT_EQ(readBinaryFile(bundle + "/share/up/nowplaying.pl"), "#!/usr/bin/perl\n");
        // Only tar carries hard links, so copy.pl exists only in the tar.zst round.
        if (format == ArchiveBuilder::Format::tarZstd) {
            EXPECT_EQ(readBinaryFile(bundle + "/lib/tobrin/copy.pl"), "#!/usr/bin/perl\n");
        }
        struct stat info {};
        ASSERT_EQ(stat((bundle + "/setuid").c_str(), &info), 0);
        // The mask 07000 covers set-user-id, set-group-id and sticky; the file was written with
        // 04755, so 04000 must be gone.
        EXPECT_EQ(info.st_mode & 07000, 0u) << "set-id bits never survive unpacking";
    }
}

// Zip has no device files or hard links, and tar always records sizes.
enum class Formats { both, tarOnly, zipOnly };

// One refusal scenario: name becomes the test name, build adds hostile entries to a minimal
// bundle, outcome is the expected refusal, and formats limits it to the formats that can express
// the entries.
struct RefusalCase {
    const char* name;
    std::function<void(ArchiveBuilder&)> build;
    Outcome outcome;
    Formats formats = Formats::both;
};

class Refusals : public UnpackTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, NothingLandsOutsideTheTarget) {
    for (const auto format : {ArchiveBuilder::Format::tarZstd, ArchiveBuilder::Format::zip}) {
        // Skip the format this case cannot be written in, such as device files or hard links in
        // zip.
        if ((format == ArchiveBuilder::Format::zip && GetParam().formats == Formats::tarOnly) ||
            (format == ArchiveBuilder::Format::tarZstd && GetParam().formats == Formats::zipOnly))
            continue;
        SCOPED_TRACE(format == ArchiveBuilder::Format::zip ? "zip" : "tar.zst");
        fs::remove_all(root.filePath("staging"));
        ArchiveBuilder archive(format);
        // Every case starts from a valid-looking bundle folder with a manifest, so the refusal
        // must come from the entries that build() adds.
        archive.directory("Tobrin").file("Tobrin/manifest.json", "{}");
        GetParam().build(archive);
        EXPECT_EQ(unpack(archive), GetParam().outcome);
        // Checked even though the unpack fails: entries before the bad one may already be written,
        // but only inside the target.
        EXPECT_TRUE(nothingOutside());
    }
}

// The last lambda names each instance after its case, for example
// Attacks/Refusals.NothingLandsOutsideTheTarget/zipSlip.
INSTANTIATE_TEST_SUITE_P(
    Attacks, Refusals,
    ::testing::Values(
        RefusalCase{"zipSlip", [](auto& a) { a.file("../../x", "pwned"); }, Outcome::unsafePath},
        RefusalCase{"dotDotInside", [](auto& a) { a.file("Tobrin/../../victim/x", "pwned"); },
                    Outcome::unsafePath},
        RefusalCase{"absolutePath", [](auto& a) { a.file("/tmp/tobrin-absolute-x", "pwned"); },
                    Outcome::unsafePath},
        RefusalCase{
            "absoluteLinkThenWriteThroughIt",
            [](auto& a) { a.symlink("Tobrin/evil", "/tmp").file("Tobrin/evil/tobrin-pwned", "pwned"); },
            Outcome::unsafeLink},
        RefusalCase{
            "climbingLinkThenWriteThroughIt",
            [](auto& a) { a.symlink("Tobrin/evil", "../../../victim").file("Tobrin/evil/pwned", "pwned"); },
            Outcome::unsafeLink},
        RefusalCase{
            "linkClimbingThroughAnInnerLink",
            [](auto& a) {
                // Read lexically, Tobrin/d/up/../.. is Tobrin, which looks harmless. Following the
                // link instead, d/up is Tobrin, so the next .. is the target folder and the second
                // .. is staging, outside the bundle.
                a.directory("Tobrin/d").symlink("Tobrin/d/up", "..").symlink("Tobrin/out", "d/up/../..");
            },
            Outcome::unsafeLink},
        RefusalCase{
            "linkToTheStagingFolderThenALinkThroughIt",
            [](auto& a) {
                // lib/up -> ../.. from Tobrin/lib already leaves the Tobrin folder; the second
                // link then reaches a file through it. The sibling case linkBesideTheBundleFolder
                // shows that any link resolving outside Tobrin is refused.
                a.symlink("Tobrin/lib/up", "../..").symlink("Tobrin/share/outside", "../lib/up/secret.txt");
            },
            Outcome::unsafeLink},
        RefusalCase{"linkBesideTheBundleFolder", [](auto& a) { a.symlink("Tobrin/beside", "../other"); },
                    Outcome::unsafeLink},
        RefusalCase{"writeThroughAnInnerLink",
                    [](auto& a) { a.symlink("Tobrin/inner", "bin").file("Tobrin/inner/x", "x"); },
                    Outcome::unsafePath},
        RefusalCase{"fileOverAnEarlierLink",
                    [](auto& a) { a.symlink("Tobrin/target", "manifest.json").file("Tobrin/target", "x"); },
                    Outcome::unsafePath},
        RefusalCase{"hardlinkToOutside", [](auto& a) { a.hardlink("Tobrin/passwd", "../../victim/x"); },
                    Outcome::unsafeLink, Formats::tarOnly},
        RefusalCase{"deviceFile", [](auto& a) { a.device("Tobrin/null"); }, Outcome::unsupportedType,
                    Formats::tarOnly},
        RefusalCase{"overTheSizeLimit", [](auto& a) { a.zeros("Tobrin/bomb", (1 << 20) + 1); },
                    Outcome::tooLarge},
        RefusalCase{"overTheSizeLimitWithoutASizeInTheHeader",
                    [](auto& a) { a.zeros("Tobrin/bomb", (1 << 20) + 1, false); }, Outcome::tooLarge,
                    Formats::zipOnly},
        RefusalCase{"manySmallFilesOverTheLimit",
                    [](auto& a) {
                        // 5 × 300 KiB = 1500 KiB, over the 1024 KiB total, though each part alone
                        // fits.
                        for (int i = 0; i < 5; ++i)
                            a.zeros("Tobrin/part" + std::to_string(i), 300 << 10);
                    },
                    Outcome::tooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnpackTest, AHardLinkThatCarriesDataNeverRewritesTheFileItNames) {
    const std::string script = "#!/usr/bin/perl\n";
    // A hand-written pax archive can give a hard link entry its own data. With 0 bytes the link is
    // accepted; with 4096 it must be refused as unsafeLink. In both rounds the named file must
    // keep its original script.
    for (const std::int64_t carried : {0, 4096}) {
        SCOPED_TRACE(carried);
        fs::remove_all(root.filePath("staging"));
        ArchiveBuilder archive(ArchiveBuilder::Format::handWrittenPax);
        archive.directory("Tobrin")
            .file("Tobrin/nowplaying.pl", script)
            .hardlink("Tobrin/copy.pl", "Tobrin/nowplaying.pl", carried);
        EXPECT_EQ(unpack(archive), carried ? Outcome::unsafeLink : Outcome::unpacked);
        const std::string kept = readBinaryFile(target() + "/Tobrin/nowplaying.pl");
        // On failure, print only the size, since the bytes that replaced the script may not be
        // printable.
        EXPECT_TRUE(kept == script) << "it became " << kept.size() << " other bytes";
    }
}

// A disk without room for the files: left to itself the disk writer fills
// what it can, reports the failed writes only as warnings and stretches each
// file to its declared size with a hole, so a program cut short looks whole.
TEST_F(UnpackTest, ADiskTooFullForTheFilesFailsTheUnpacking) {
    // A 1 MiB filesystem; hosts that cannot mount one skip the test with the reason.
    const SmallDisk disk(root.filePath("disk"), "1m");
    if (!disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    struct Case {
        const char* name;
        ArchiveBuilder::Format format;
        bool declared;
        Outcome outcome;
    };
    // The program is 1536 KiB. That is more than the 1 MiB disk holds but under the 4 MiB limit
    // passed below, so only the lack of room can stop it. declared = false writes the zip entry
    // streamed, without a size in its header.
    const Case cases[] = {{"tar.zst", ArchiveBuilder::Format::tarZstd, true, Outcome::noRoom},
                          {"zip, streamed", ArchiveBuilder::Format::zip, false, Outcome::noRoom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveBuilder archive(c.format);
        archive.directory("Tobrin")
            .file("Tobrin/manifest.json", ArchiveBuilder::manifest("com.tobrin.notch", "0.2.0", "2"))
            .zeros("Tobrin/bin/tobrin", 1536 << 10, c.declared);
        const std::string archivePath = root.filePath("Tobrin.archive");
        writeBinaryFile(archivePath, archive.bytes());
        const std::string unpacked = disk.path() + "/new";
        fs::remove_all(unpacked);
        EXPECT_EQ(SafeUnpacker::unpack(QString::fromStdString(archivePath), QString::fromStdString(unpacked),
                                       {4 << 20, 1000}),
                  c.outcome);
        std::error_code error;
        // Passes when the file is missing (error is set) or shorter than 1536 KiB; it fails only
        // when a file of the full size exists, as a hole-filled file would.
        EXPECT_FALSE(fs::file_size(unpacked + "/Tobrin/bin/tobrin", error) == std::uintmax_t(1536 << 10) &&
                     !error)
            << "a program cut short must not look whole";
    }
}

TEST_F(UnpackTest, RefusesWhatIsNotAnArchive) {
    fs::create_directories(root.filePath("staging"));
    // Plain text in place of the archive must be reported as unreadable before anything is
    // written.
    writeBinaryFile(root.filePath("staging/Tobrin.archive"), "just some text, not an archive");
    EXPECT_EQ(SafeUnpacker::unpack(QString::fromStdString(root.filePath("staging/Tobrin.archive")),
                                   QString::fromStdString(target())),
              Outcome::unreadable);
}

TEST_F(UnpackTest, NeverUnpacksIntoAFolderThatAlreadyExists) {
    fs::create_directories(target());
    // A link planted at the target's Tobrin folder leads to victim. The unpacker must refuse the
    // existing target with writeFailed instead of writing through the link, so victim/x never
    // appears.
    fs::create_symlink(root.filePath("victim"), target() + "/Tobrin");
    ArchiveBuilder archive;
    archive.file("Tobrin/x", "pwned");
    writeBinaryFile(root.filePath("staging/Tobrin.archive"), archive.bytes());
    EXPECT_EQ(SafeUnpacker::unpack(QString::fromStdString(root.filePath("staging/Tobrin.archive")),
                                   QString::fromStdString(target())),
              Outcome::writeFailed);
    EXPECT_FALSE(fs::exists(root.filePath("victim/x")));
}

} // namespace
