#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tobrin::bridge {

// Larger pictures are treated as no artwork: a record carries them in base64 and the app decodes them.
constexpr uint64_t maximumArtworkBytes = uint64_t{8} * 1024 * 1024;

enum class ArtworkScheme { None, File, Data, Http };

struct ArtworkLocation {
    ArtworkScheme scheme = ArtworkScheme::None;
    std::string path; // decoded local path for File, unused otherwise
};

ArtworkLocation locateArtwork(std::string_view url);

// The size of a regular file within the cap, without reading it.
std::optional<uint64_t> artworkFileSize(const std::string& path);
// Reads a regular file within the cap. Anything else (a FIFO, a device) is refused rather than
// read, because a read from it could stall the event loop.
std::optional<std::string> readArtworkFile(const std::string& path);
// Decodes a data: URL (base64 or percent-encoded payload) within the cap.
std::optional<std::string> decodeDataUrl(std::string_view url);

// Downloads http(s) artwork on one background thread so a slow server never stalls the loop.
// The completion handler runs on that thread.
class ArtworkFetcher final {
public:
    using Completion = std::function<void(std::string url, std::optional<std::string> bytes)>;

    explicit ArtworkFetcher(Completion completion);
    ~ArtworkFetcher();
    ArtworkFetcher(const ArtworkFetcher&) = delete;
    ArtworkFetcher& operator=(const ArtworkFetcher&) = delete;

    void fetch(std::string url);

private:
    void run();

    Completion m_completion;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_queue;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace tobrin::bridge
