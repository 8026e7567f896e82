// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tobrin::bridge {

// Larger pictures are treated as no artwork: a record carries them in base64 and the app decodes them.
constexpr uint64_t maximumArtworkBytes = uint64_t{8} * 1024 * 1024;
// A data: URL is refused unread past this length: base64 of the largest picture with room to spare.
// Other URLs name a file or a server and have no business being longer than the second figure.
constexpr size_t maximumDataUrlBytes = size_t{12} * 1024 * 1024;
constexpr size_t maximumOtherUrlBytes = size_t{64} * 1024;

enum class ArtworkScheme { none, file, data, http };

struct ArtworkLocation {
    ArtworkScheme scheme = ArtworkScheme::none;
    std::string path; // decoded local path for file, unused otherwise
};

ArtworkLocation locateArtwork(std::string_view url);

// The size of a regular file within the cap, without reading it.
std::optional<uint64_t> artworkFileSize(const std::string& path);
// Reads a regular file within the cap. Anything else (a FIFO, a device) is refused rather than
// read, because a read from it could stall the event loop.
std::optional<std::string> readArtworkFile(const std::string& path);
// Decodes a data: URL (base64 or percent-encoded payload) within the cap.
std::optional<std::string> decodeDataUrl(std::string_view url);
// Whether a player's artwork URL is worth keeping: within its length limit and, for a data: URL,
// decoding to a picture within the cap. Checked on the encoded text, before anything is copied.
bool isAcceptableArtworkUrl(std::string_view url);

// Tells artwork URLs apart without keeping a second copy of a data: URL that may run to megabytes.
struct UrlFingerprint {
    size_t length = 0;
    size_t hash = 0;

    bool operator==(const UrlFingerprint&) const = default;
};
UrlFingerprint fingerprintOf(std::string_view url);

// Downloads http(s) artwork on one background thread so a slow server never stalls the loop. It
// works for one URL at a time, the one asked for last: asking for another gives up the download
// that runs, so a hanging server cannot hold back the cover of the song that plays now.
// The completion handler runs on the fetch thread.
class ArtworkFetcher final {
public:
    enum class Outcome { fetched, failed, tooLarge, cancelled };
    using Completion = std::function<void(std::string url, Outcome outcome, std::string bytes)>;

    explicit ArtworkFetcher(Completion completion);
    ~ArtworkFetcher();
    ArtworkFetcher(const ArtworkFetcher&) = delete;
    ArtworkFetcher& operator=(const ArtworkFetcher&) = delete;

    // Does nothing when this URL is already the one running or waiting.
    void fetch(const std::string& url);
    // Gives up the download that runs and the one that waits, if any.
    void cancel();

private:
    void run();

    Completion m_completion;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::string> m_waiting;
    std::optional<std::string> m_running;
    std::atomic<bool> m_cancelRunning{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace tobrin::bridge
